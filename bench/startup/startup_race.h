// Time from starting a program in a pseudo-terminal to its first full frame, and
// the figures the start-up race reports.
#ifndef ORIM_BENCH_STARTUP_RACE_H
#define ORIM_BENCH_STARTUP_RACE_H

#include <string>
#include <vector>

namespace startup
{

// One program in the race. The frame counts as full once both texts are on the
// screen: the last menu item and the control line.
struct Contender {
    std::string name;
    std::string program; // absolute path
    std::vector<std::string> args;
    std::string workdir;
    int rows = 40;
    int cols = 100;
    std::string lastItem;
    std::string controlLine;
    std::string quitBytes; // sent once the frame is full, so the program ends by itself
};

// Milliseconds from the fork to the first byte the program writes to the terminal
// and to its first full frame. fullFrameMs stays negative when the frame did not
// come within timeout_ms (the screen is then printed to standard error) or the
// program could not be started.
struct StartTimes {
    double firstOutputMs = -1.0;
    double fullFrameMs = -1.0;
};
StartTimes time_start(const Contender &contender, int timeout_ms);

// Middle value of the figures (mean of the two middle ones for an even count);
// 0 for no figures.
double median(std::vector<double> figures);

// Each first figure over its second; pairs whose second figure is not positive
// are left out.
std::vector<double> ratios(const std::vector<double> &numerators,
                           const std::vector<double> &denominators);

} // namespace startup

#endif
