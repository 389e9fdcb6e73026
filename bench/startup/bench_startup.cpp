// Time to the main menu's first full frame of orim_ui against what a dialog
// front end does for the same screen (the kit's detection command through the
// shell, then dialog showing a six-item menu), both in a pseudo-terminal of the
// same size read by a terminal emulator. The runs alternate (and alternate which of the two goes
// first in a pair), so a busy moment of the machine weighs on both.
#include "startup_race.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int kRuns = 40;
constexpr int kTimeoutMs = 10000;
constexpr int kRows = 40; // what the end-to-end tests use; the installer needs 85x30
constexpr int kCols = 100;

std::string summary;

// The figures of one contender's runs.
struct Series {
    std::vector<double> firstOutput;
    std::vector<double> fullFrame;
    void add(const startup::StartTimes &times)
    {
        firstOutput.push_back(times.firstOutputMs);
        fullFrame.push_back(times.fullFrameMs);
    }
};

// The first dialog on PATH, empty when there is none.
std::string find_dialog()
{
    const char *path = getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= folders.size()) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(at, end - at) + "/dialog";
        if (end > at && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return "";
}

// A copy of the sample kit the installer starts in, removed at the end of the run.
class KitCopy
{
public:
    KitCopy()
    {
        char pattern[] = "/tmp/orim-bench-kit.XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        path_ = pattern;
        std::error_code error;
        fs::copy(ORIM_KIT_SOURCE_DIR, path_,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        if (error)
            path_.clear();
    }
    ~KitCopy()
    {
        if (path_.empty())
            return;
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    KitCopy(const KitCopy &) = delete;
    KitCopy &operator=(const KitCopy &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

startup::Contender installer_contender(const std::string &kit)
{
    startup::Contender installer;
    installer.name = "orim_ui";
    installer.program = ORIM_UI_PATH;
    installer.rows = kRows;
    installer.cols = kCols;
    installer.workdir = kit;
    installer.lastItem = "< INSTALL >";
    installer.controlLine = "F1 to exit";
    installer.quitBytes = "\x1bOP"; // F1
    return installer;
}

// Single quotes around every word, for the one command line sh is given.
std::string shell_quoted(const std::string &word)
{
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// What a dialog-based front end must do for the same screen: run the kit's
// detection command through the shell, as orim_ui does, then draw the menu.
startup::Contender dialog_contender(const std::string &program, const std::string &kit)
{
    const std::vector<std::string> dialog_args = {"--title",
                                                  "Orim Runfile Installer",
                                                  "--menu",
                                                  "Choose a step",
                                                  "15",
                                                  "60",
                                                  "6",
                                                  "1",
                                                  "Pre-Install Configuration",
                                                  "2",
                                                  "Orim Options",
                                                  "3",
                                                  "Driver Options",
                                                  "4",
                                                  "Post-Install Configuration",
                                                  "5",
                                                  "Install",
                                                  "6",
                                                  "Leave the installer"};
    std::string command =
        "./detect-gpu-gfx.sh --output all --unique >/dev/null 2>&1; exec " + shell_quoted(program);
    for (const std::string &arg : dialog_args)
        command += " " + shell_quoted(arg);
    startup::Contender dialog;
    dialog.name = "dialog";
    dialog.program = "/bin/sh";
    dialog.args = {"-c", command};
    dialog.rows = kRows;
    dialog.cols = kCols;
    dialog.workdir = kit;
    dialog.lastItem = "Leave the installer";
    dialog.controlLine = "<Cancel>";
    dialog.quitBytes = "\x1b"; // Escape
    return dialog;
}

void BM_StartupToFirstFullFrame(benchmark::State &state)
{
    std::string dialog_program = find_dialog();
    if (dialog_program.empty()) {
        state.SkipWithError("dialog is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    KitCopy kit;
    if (kit.path().empty()) {
        state.SkipWithError("cannot copy the sample kit to a temporary folder");
        return;
    }
    startup::Contender installer = installer_contender(kit.path());
    startup::Contender dialog = dialog_contender(dialog_program, kit.path());

    for (auto _ : state) {
        // One run of each that is not counted: the first start pays for the page cache.
        if (startup::time_start(installer, kTimeoutMs).fullFrameMs < 0 ||
            startup::time_start(dialog, kTimeoutMs).fullFrameMs < 0) {
            state.SkipWithError("a warm-up run did not reach its first full frame");
            return;
        }
        Series installer_runs;
        Series dialog_runs;
        for (int run = 0; run < kRuns; ++run) {
            bool installer_first = run % 2 == 0;
            startup::StartTimes first =
                startup::time_start(installer_first ? installer : dialog, kTimeoutMs);
            startup::StartTimes second =
                startup::time_start(installer_first ? dialog : installer, kTimeoutMs);
            if (first.fullFrameMs < 0 || second.fullFrameMs < 0) {
                state.SkipWithError("a run did not reach its first full frame");
                return;
            }
            installer_runs.add(installer_first ? first : second);
            dialog_runs.add(installer_first ? second : first);
        }
        double installer_median = startup::median(installer_runs.fullFrame);
        double dialog_median = startup::median(dialog_runs.fullFrame);
        double ratio_median =
            startup::median(startup::ratios(installer_runs.fullFrame, dialog_runs.fullFrame));
        double installer_output = startup::median(installer_runs.firstOutput);
        double dialog_output = startup::median(dialog_runs.firstOutput);
        state.SetIterationTime(installer_median / 1000.0);
        state.counters["orim_ui_ms"] = installer_median;
        state.counters["dialog_ms"] = dialog_median;
        state.counters["median_ratio"] = ratio_median;
        state.counters["orim_ui_first_output_ms"] = installer_output;
        state.counters["dialog_first_output_ms"] = dialog_output;
        state.counters["runs"] = kRuns;
        char line[512];
        snprintf(line, sizeof line,
                 "start-up to first full frame, %d alternating runs in a %dx%d pty: "
                 "orim_ui median %.2f ms (first output %.2f ms), "
                 "detection + dialog median %.2f ms (first output %.2f ms), median ratio %.2f\n",
                 kRuns, kCols, kRows, installer_median, installer_output, dialog_median,
                 dialog_output, ratio_median);
        summary = line;
    }
}

} // namespace

BENCHMARK(BM_StartupToFirstFullFrame)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!summary.empty())
        fputs(summary.c_str(), stdout);
    return 0;
}
