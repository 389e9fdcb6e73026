#include "startup_race.h"

#include <algorithm>
#include <chrono>

namespace startup
{

double time_to_full_frame(const Contender &contender, int timeout_ms)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    tui::Terminal terminal(contender.launch);
    bool full = terminal.wait_until(
        [&] {
            return terminal.screen_contains(contender.lastItem) &&
                   terminal.screen_contains(contender.controlLine);
        },
        timeout_ms, "the first full frame");
    Clock::time_point end = Clock::now();
    // Ending by its own key keeps the run honest (a program that cannot take a key
    // after its first frame would show up as a timeout here); the terminal's
    // destructor kills it when it does not end.
    terminal.send(contender.quitBytes);
    terminal.wait_exit(2000);
    if (!full)
        return -1.0;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> figures)
{
    if (figures.empty())
        return 0.0;
    std::sort(figures.begin(), figures.end());
    size_t middle = figures.size() / 2;
    if (figures.size() % 2 == 1)
        return figures[middle];
    return (figures[middle - 1] + figures[middle]) / 2.0;
}

std::vector<double> ratios(const std::vector<double> &numerators,
                           const std::vector<double> &denominators)
{
    std::vector<double> result;
    size_t count = std::min(numerators.size(), denominators.size());
    for (size_t i = 0; i < count; ++i) {
        if (denominators[i] > 0.0)
            result.push_back(numerators[i] / denominators[i]);
    }
    return result;
}

} // namespace startup
