// fwupd_get_carveout_info against the real daemon on a private bus, beside
// "dbus-send --system --print-reply" of GetBiosSettings on the same daemon.
// The library's call should beat the command-line round trip; the ratio is
// printed after the run.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bus_peer.h"
#include "kavsmi/kavsmi_carveout.h"

namespace
{

using namespace carveout_test;

// Path of the command-line client. StartPeers checks that it can be executed, and the second
// benchmark spawns it on every iteration.
constexpr const char *kDbusSend = "/usr/bin/dbus-send";

// State shared by StartPeers, StopPeers and both benchmarks. A non-empty error makes each
// benchmark skip, and the text of error becomes its skip message.
struct Peers {
    PrivateBus bus;
    FwupdPeer daemon;
    std::string root;
    std::string error; // why the peers are missing, empty when running
};

Peers g_peers;

// Checks the three programs, makes a temporary root, starts the bus in it and then starts the
// daemon with a fake attribute tree under root/fwupd. It can return false with error still empty,
// when no temporary folder was made, so main supplies a message for that case.
bool StartPeers()
{
    if (access(kFwupdDaemon, X_OK) != 0 || access(kBusDaemon, X_OK) != 0 ||
        access(kDbusSend, X_OK) != 0) {
        g_peers.error = "the daemon, the bus or dbus-send is not installed";
        return false;
    }
    g_peers.root = MakeTempDir("kavsmi-bench");
    g_peers.bus.dir = g_peers.root;
    if (g_peers.root.empty() || !StartBus(g_peers.bus, g_peers.error))
        return false;
    // Set before the daemon starts and before any benchmark runs, so the library's system-bus
    // connection and dbus-send --system both reach this private bus and not the machine's own.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", g_peers.bus.address.c_str(), 1);
    std::vector<FakeAttribute> tree = {
        {"kav-gpu", "boot_mode", "Fast", "Fast;Full"},
        {"kav-gpu", "uma_carveout", "512M", "256M;512M;1G;2G;4G"},
    };
    return StartFwupd(g_peers.bus, g_peers.root + "/fwupd", tree, g_peers.daemon, g_peers.error);
}

// main calls this after the run whether or not StartPeers succeeded.
void StopPeers()
{
    StopFwupd(g_peers.daemon);
    StopBus(g_peers.bus);
    RemoveTree(g_peers.root);
}

// Each iteration makes one full library call against the daemon. Any status other than success
// ends the run with an error, so RatioReporter records no time for it and prints no ratio.
void BM_LibraryGetCarveoutInfo(benchmark::State &state)
{
    if (!g_peers.error.empty()) {
        state.SkipWithError(g_peers.error.c_str());
        return;
    }
    kavsmi_uma_carveout_info_t info{};
    for (auto _ : state) {
        kavsmi_status_t status = kav::smi::fwupd_get_carveout_info(&info);
        if (status != KAVSMI_STATUS_SUCCESS) {
            state.SkipWithError("fwupd_get_carveout_info failed");
            return;
        }
        benchmark::DoNotOptimize(info);
    }
}
// Real time is needed because most of each call is spent waiting on other processes. This
// registration also gives the run name the "/real_time" suffix that Finalize looks up.
BENCHMARK(BM_LibraryGetCarveoutInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DbusSendGetBiosSettings(benchmark::State &state)
{
    if (!g_peers.error.empty()) {
        state.SkipWithError(g_peers.error.c_str());
        return;
    }
    for (auto _ : state) {
        pid_t child = Spawn({kDbusSend, "--system", "--print-reply", "--dest=org.freedesktop.fwupd",
                             "/", "org.freedesktop.fwupd.GetBiosSettings"},
                            {}, "/dev/null");
        // Status -1 stands for either a failed spawn or a failed or timed-out wait. In that case a
        // child that did start is stopped, so it does not outlive the benchmark.
        int status = child < 0 ? -1 : WaitExit(child, 10000);
        // A spawn or wait failure, death by a signal, or a non-zero exit all end the run with an
        // error.
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (child > 0 && status == -1)
                Stop(child);
            state.SkipWithError("dbus-send failed");
            return;
        }
    }
}
BENCHMARK(BM_DbusSendGetBiosSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints as usual, then the ratio of the two real times.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so logs and CI output stay plain.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

    // Keeps the adjusted real time of each run that finished without error and had at least one
    // iteration, keyed by name, before the usual console output.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (!run.error_occurred && run.iterations > 0)
                real_ms_[run.benchmark_name()] =
                    run.GetAdjustedRealTime(); // in the benchmark's unit (ms)
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints the ratio after the console's own output. It prints nothing when either run is
    // missing, or when the library time is not positive, which avoids a division by zero. Example:
    // library 2.000 ms and dbus-send 9.000 ms print 4.5x.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto library = real_ms_.find("BM_LibraryGetCarveoutInfo/real_time");
        auto command = real_ms_.find("BM_DbusSendGetBiosSettings/real_time");
        if (library == real_ms_.end() || command == real_ms_.end() || library->second <= 0)
            return;
        std::printf("library %.3f ms, dbus-send %.3f ms: the command line takes %.1fx as long\n",
                    library->second, command->second, command->second / library->second);
    }

private:
    std::map<std::string, double> real_ms_;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // StartPeers can fail without setting error, and an empty error would let the benchmarks run
    // against no daemon.
    if (!StartPeers() && g_peers.error.empty())
        g_peers.error = "cannot start the private bus and the daemon";
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    StopPeers();
    return 0;
}
