// The two batch reads over 64 fake CPUs and energy files, each beside the bare
// system-call floor of the same work (open, pread, close per file), with the
// ratio printed after the run.
//
// The MSR devices live at the fixed "/dev/cpu", so the benchmark first moves
// into a private mount namespace with tmpfs over /dev (it runs as root); the
// energy files sit in a temporary directory that energymon_path points at.
#include "kavsmi/cpu_monitor.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/bounded_copy.h"

namespace
{

// The number of fake CPU devices and energy files, which is also the count each batch read is
// given.
constexpr uint32_t cpu_count = 64;

// False when the mount namespace could not be set up. In that case only the MSR benchmarks skip;
// the energy ones still run.
bool msr_ready = false;
std::string energy_dir;
// Filled in CPU order during setup, and read one by one by the floor benchmarks.
std::vector<std::string> msr_paths;
std::vector<std::string> energy_paths;

// Creates the file if needed and writes the 8-byte value at an offset equal to the register
// number, the offset an MSR device reads for that register. It returns true only when the whole
// value was written and the close succeeded.
bool write_register(const std::string &path, uint64_t reg, uint64_t value)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return false;
    bool written = pwrite(fd, &value, sizeof value, static_cast<off_t>(reg)) == sizeof value;
    return close(fd) == 0 && written;
}

// Moves the whole process into a new mount namespace and first makes / recursively private, so the
// tmpfs mounted over /dev is not propagated outside it. It needs root. On the first failure it
// returns false with errno left for main to print.
bool set_up_msr_devices()
{
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("bench-dev", "/dev", "tmpfs", 0, "mode=0755") != 0 || mkdir("/dev/cpu", 0755) != 0)
        return false;
    for (uint32_t cpu = 0; cpu < cpu_count; ++cpu) {
        std::string dir = "/dev/cpu/" + std::to_string(cpu);
        if (mkdir(dir.c_str(), 0755) != 0)
            return false;
        // CPU 0's counter of 16 makes its overlapping power unit read as unit 16.
        if (!write_register(dir + "/msr", KAVSMI_MSR_CORE_ENERGY, cpu == 0 ? 16 : cpu * 65536ull))
            return false;
        msr_paths.push_back(dir + "/msr");
    }
    return true;
}

// The energy benchmarks do not check readiness, so main stops when this setup fails.
bool set_up_energy_files()
{
    char pattern[] = "/tmp/kavsmi-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    energy_dir = pattern;
    // Points the library's energymon_path at the new folder, so that batch_read_energy_drv reads
    // these files.
    orim::copy_text(energymon_path, pattern);
    // Files are numbered 1 to 64, and file N holds N × 123456789 as text; for example,
    // energy2_input holds 246913578.
    for (uint32_t file = 1; file <= cpu_count; ++file) {
        std::string path = energy_dir + "/energy" + std::to_string(file) + "_input";
        FILE *stream = fopen(path.c_str(), "w");
        if (stream == nullptr)
            return false;
        fprintf(stream, "%llu\n", file * 123456789ull);
        if (fclose(stream) != 0)
            return false;
        energy_paths.push_back(path);
    }
    return true;
}

// The nftw callback. With FTW_DEPTH a folder's contents are visited before the folder itself, so
// remove() always meets empty folders.
int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

// open, one positioned read, close: what any reader of these files must do.
void floor_reads(benchmark::State &state, const std::vector<std::string> &paths, off_t offset,
                 size_t size)
{
    char buffer[64];
    for (auto _ : state) {
        for (const std::string &path : paths) {
            int fd = open(path.c_str(), O_RDONLY);
            if (fd < 0) {
                state.SkipWithError("open failed");
                return;
            }
            // The result of pread is not checked. DoNotOptimize keeps the call from being dropped.
            benchmark::DoNotOptimize(pread(fd, buffer, size, offset));
            close(fd);
        }
        benchmark::ClobberMemory();
    }
    // Counts one item per file, so items per second can be compared with the batch benchmarks,
    // which count cpu_count items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

void BM_floor_msr(benchmark::State &state)
{
    if (!msr_ready) {
        state.SkipWithError("no private mount namespace for /dev/cpu");
        return;
    }
    // Reads 8 bytes at the register offset, the same place write_register put each value.
    floor_reads(state, msr_paths, KAVSMI_MSR_CORE_ENERGY, 8);
}

void BM_batch_read_msr_drv(benchmark::State &state)
{
    if (!msr_ready) {
        state.SkipWithError("no private mount namespace for /dev/cpu");
        return;
    }
    std::vector<uint64_t> values(cpu_count);
    for (auto _ : state) {
        // Any non-zero return is treated as a failure and ends the run.
        if (batch_read_msr_drv(KAVSMI_FILE_MSR, values.data(), cpu_count) != 0) {
            state.SkipWithError("batch_read_msr_drv failed");
            return;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * cpu_count);
}

void BM_floor_energy(benchmark::State &state)
{
    // The energy files are text, so each is read from offset 0, up to 64 bytes.
    floor_reads(state, energy_paths, 0, 64);
}

void BM_batch_read_energy_drv(benchmark::State &state)
{
    std::vector<uint64_t> values(cpu_count);
    for (auto _ : state) {
        if (batch_read_energy_drv(values.data(), cpu_count) != 0) {
            state.SkipWithError("batch_read_energy_drv failed");
            return;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * cpu_count);
}

BENCHMARK(BM_floor_msr);
BENCHMARK(BM_batch_read_msr_drv);
BENCHMARK(BM_floor_energy);
BENCHMARK(BM_batch_read_energy_drv);

// Console output as usual, plus the time of each run kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps only plain iteration runs without an error, which leaves out aggregate rows such as
    // the mean of repetitions. It stores real and CPU time as a pair per name.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = {run.GetAdjustedRealTime(),
                                                run.GetAdjustedCPUTime()};
    }

    // Divides the library's times by the floor's. Example: 120 against 80 in real time prints
    // 1.50. It prints "no ratio" when either run is missing, or when either floor time is not
    // positive.
    void print_ratio(const char *library, const char *floor) const
    {
        auto lib = times_.find(library);
        auto base = times_.find(floor);
        if (lib == times_.end() || base == times_.end() || base->second.first <= 0 ||
            base->second.second <= 0) {
            printf("%s: no ratio (a run was skipped)\n", library);
            return;
        }
        printf("%-26s %.2f x the floor in real time, %.2f x in CPU time (%s)\n", library,
               lib->second.first / base->second.first, lib->second.second / base->second.second,
               floor);
    }

private:
    std::map<std::string, std::pair<double, double>> times_; // real, CPU
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Runs after Initialize and before any benchmark, because the namespace change covers the
    // whole process.
    msr_ready = set_up_msr_devices();
    if (!msr_ready)
        fprintf(stderr, "MSR benchmarks skipped: %s\n", strerror(errno));
    if (!set_up_energy_files()) {
        fprintf(stderr, "cannot create the energy files: %s\n", strerror(errno));
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Called only after the run, because times_ is filled by the reporter as each benchmark
    // finishes.
    reporter.print_ratio("BM_batch_read_msr_drv", "BM_floor_msr");
    reporter.print_ratio("BM_batch_read_energy_drv", "BM_floor_energy");
    // Removes the energy folder, with at most 8 open descriptors and without following symlinks.
    nftw(energy_dir.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    benchmark::Shutdown();
    return 0;
}
