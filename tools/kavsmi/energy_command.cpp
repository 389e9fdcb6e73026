// With an interval the command reads every core twice. Ctrl+C during the wait
// ends it early: the power is then figured over the time that really passed,
// which is why the elapsed time is measured rather than taken from the option.
#include "energy_command.h"

#include <dirent.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "kavsmi/cpu_monitor.h"
#include "number_text.h"
#include "output.h"
#include "shown_text.h"
#include "tool_status.h"

namespace kavsmi_tool
{
namespace
{

constexpr const char *kCommand = "energy";
// --interval may run from one millisecond to one day, which is 86400 s.
constexpr double kShortestInterval = 0.001;
constexpr double kLongestInterval = 86400;

// Written by the SIGINT handler and polled by wait_interval. It is never reset, so after one
// Ctrl+C any later wait in the process ends at once.
volatile sig_atomic_t stop_waiting = 0;

void on_interrupt(int)
{
    stop_waiting = 1;
}

// Not a number when the clock cannot be read; the power figure is then left out.
double now_seconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return std::numeric_limits<double>::quiet_NaN();
    // Monotonic time, so a change of the wall clock during the interval cannot skew the power
    // figure.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const char *device_name(int file_kind)
{
    return file_kind == KAVSMI_FILE_MSR_SAFE ? "msr_safe" : "msr";
}

// Every CPU number with a folder under the MSR root, in ascending order.
int list_cpus(std::vector<uint32_t> &cpus)
{
    // Errors come back as errno. cpus may already hold entries when closedir is the call that
    // fails.
    DIR *directory = opendir(KAVSMI_MSR_ROOT);
    if (directory == nullptr)
        return errno;
    while (dirent *entry = readdir(directory)) {
        char *end = nullptr;
        errno = 0;
        unsigned long number = std::strtoul(entry->d_name, &end, 10);
        // Only names made wholly of decimal digits are kept. The leading-digit test rejects "."
        // and "..", as well as a sign or blank that strtoul would accept, and *end == '\0' rejects
        // a name like "3a".
        if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9' && *end == '\0' && errno == 0 &&
            number <= UINT32_MAX)
            cpus.push_back(static_cast<uint32_t>(number));
    }
    if (closedir(directory) != 0)
        return errno;
    // readdir gives no particular order, so the list is sorted here.
    std::sort(cpus.begin(), cpus.end());
    return 0;
}

int report_read_failure(int error, uint32_t cpu, int file_kind)
{
    const char *device = device_name(file_kind);
    // The read's errno picks the cause and exit code: permission, a missing or offline CPU (a
    // usage error), EIO reported as a processor without per-core counters, or anything else as a
    // plain failure.
    if (error == EACCES || error == EPERM)
        return fail(kExitPermission, kCommand,
                    "no permission to read the MSR devices (" KAVSMI_MSR_ROOT "/*/%s); run as root",
                    device);
    if (error == ENOENT || error == ENXIO || error == ENODEV)
        return fail(kExitUsage, kCommand,
                    "CPU %u has no MSR device (" KAVSMI_MSR_ROOT "/%u/%s); check the CPU number "
                    "and that the CPU is online",
                    cpu, cpu, device);
    if (error == EIO)
        return fail(kExitUnavailable, kCommand,
                    "CPU %u refused the energy registers; this processor has no per-core "
                    "energy counters",
                    cpu);
    return fail(kExitFailed, kCommand, "reading the energy of CPU %u failed: %s", cpu,
                std::strerror(error));
}

int sample(int file_kind, const std::vector<uint32_t> &cpus, std::vector<uint64_t> &energy)
{
    // energy is resized to match cpus and zeroed. The first CPU that fails stops the sample, and
    // its errno picks the message.
    energy.assign(cpus.size(), 0);
    for (size_t i = 0; i < cpus.size(); ++i) {
        int error = read_msr_drv(file_kind, cpus[i], &energy[i], KAVSMI_MSR_CORE_ENERGY);
        if (error != 0)
            return report_read_failure(error, cpus[i], file_kind);
    }
    return kExitDone;
}

// Sleeps up to `seconds`, or less when Ctrl+C arrives; 0 or the errno of a
// failed signal set-up.
int wait_interval(double seconds)
{
    struct sigaction action {
    };
    // The old handler is kept in previous and put back after the wait, so SIGINT behaves as before
    // during the second reading.
    struct sigaction previous {
    };
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the signal must cut the sleep short.
    if (sigaction(SIGINT, &action, &previous) != 0)
        return errno;
    // The notice goes to stderr and is flushed at once, so it shows before the wait and does not
    // mix with the results on output.
    std::fprintf(stderr, "measuring for %g s (Ctrl+C ends it early)...\n", seconds);
    std::fflush(stderr);
    // If the clock cannot be read, deadline is NaN. left is then NaN too, !(left > 0) holds, and
    // the loop ends without sleeping.
    double deadline = now_seconds() + seconds;
    while (!stop_waiting) {
        // left is recomputed on each pass, so a sleep cut short by any signal resumes only for the
        // time still left.
        double left = deadline - now_seconds();
        if (!(left > 0))
            break;
        timespec pause{};
        // Splits the time left into whole seconds and nanoseconds: 1.25 s left gives tv_sec 1 and
        // tv_nsec 250000000.
        pause.tv_sec = static_cast<time_t>(left);
        pause.tv_nsec = static_cast<long>((left - static_cast<double>(pause.tv_sec)) * 1e9);
        // Ctrl+C ends the sleep early (EINTR); the loop then sees the flag.
        nanosleep(&pause, nullptr);
    }
    // A failure to restore the old handler is returned like a failed set-up and reported as being
    // unable to wait.
    if (sigaction(SIGINT, &previous, nullptr) != 0)
        return errno;
    return 0;
}

void print_text(const std::vector<uint32_t> &cpus, const std::vector<uint64_t> &energy,
                const std::vector<uint64_t> *before, double seconds, FILE *output)
{
    // before is null for a single reading. There is then no time line and no power column.
    if (before != nullptr)
        std::fprintf(output, "over %.6f s\n", seconds);
    std::fprintf(output, "%-5s %20s%s\n", "cpu", "energy_uj",
                 before != nullptr ? "     power_w" : "");
    for (size_t i = 0; i < cpus.size(); ++i) {
        std::fprintf(output, "%-5u %20" PRIu64, cpus[i], energy[i]);
        if (before != nullptr) {
            // Prints n/a when average_watts gives nothing, for example when the counter went
            // backwards.
            std::optional<double> watts = average_watts((*before)[i], energy[i], seconds);
            if (watts)
                std::fprintf(output, " %11.6f", *watts);
            else
                std::fprintf(output, " %11s", "n/a");
        }
        std::fputc('\n', output);
    }
}

void print_json(const std::vector<uint32_t> &cpus, const std::vector<uint64_t> &energy,
                const std::vector<uint64_t> *before, double seconds, FILE *output)
{
    std::fprintf(output, "{\"schema\":%d,", kJsonSchemaVersion);
    // seconds is written as null whenever no positive time was measured. This includes NaN from an
    // unreadable clock, since NaN fails seconds > 0.
    if (before != nullptr && seconds > 0)
        std::fprintf(output, "\"seconds\":%.17g,", seconds);
    else if (before != nullptr)
        std::fputs("\"seconds\":null,", output);
    std::fputs("\"cpus\":[", output);
    for (size_t i = 0; i < cpus.size(); ++i) {
        std::fprintf(output, "%s{\"cpu\":%u,\"energy_uj\":%s", i == 0 ? "" : ",", cpus[i],
                     json_decimal(energy[i]).c_str());
        if (before != nullptr) {
            std::optional<double> watts = average_watts((*before)[i], energy[i], seconds);
            if (watts)
                std::fprintf(output, ",\"power_w\":%.17g", *watts);
            else
                std::fputs(",\"power_w\":null", output);
        }
        std::fputc('}', output);
    }
    std::fputs("]}\n", output);
}

// The CPUs asked for, in the order given, each once.
int read_cpus(const std::vector<std::string> &texts, std::vector<uint32_t> &cpus)
{
    for (const std::string &text : texts) {
        uint64_t cpu = 0;
        if (!parse_decimal(text, UINT32_MAX, cpu))
            return fail(kExitUsage, kCommand,
                        "--cpu '%s' is not a CPU number: give decimal digits, as listed under "
                        "/dev/cpu",
                        shown(text).c_str());
        // Keeps each CPU's first occurrence: --cpu 3 --cpu 1 --cpu 3 gives 3 then 1.
        if (std::find(cpus.begin(), cpus.end(), cpu) == cpus.end())
            cpus.push_back(static_cast<uint32_t>(cpu));
    }
    return kExitDone;
}

int read_interval(const std::string &text, double &seconds)
{
    // A text that fails to parse and a value out of range share one message, so 0.0005 and 90000
    // are both refused the same way.
    if (!parse_seconds(text, seconds) || seconds < kShortestInterval || seconds > kLongestInterval)
        return fail(kExitUsage, kCommand,
                    "--interval '%s' is not a time in seconds from 0.001 to 86400 "
                    "(decimal digits with an optional fraction)",
                    shown(text).c_str());
    return kExitDone;
}

} // namespace

std::optional<double> average_watts(uint64_t first_uj, uint64_t second_uj, double seconds)
{
    // A lower second reading gives nothing rather than a huge unsigned difference. !(seconds > 0)
    // also rejects NaN and zero.
    if (second_uj < first_uj || !(seconds > 0))
        return std::nullopt;
    // For example, a rise of 2000000 µJ over 0.5 s is 2 J / 0.5 s, which is 4 W.
    return static_cast<double>(second_uj - first_uj) / 1e6 / seconds;
}

int run_energy(const EnergyOptions &options, FILE *output)
{
    std::vector<uint32_t> cpus;
    if (int status = read_cpus(options.cpus, cpus); status != kExitDone)
        return status;
    double interval = 0;
    // read_interval has already printed its message, so only the exit code is returned here.
    if (options.interval && read_interval(*options.interval, interval) != kExitDone)
        return kExitUsage;

    int file_kind;
    // msr_safe is preferred, and the plain msr device is the fallback. The kind chosen is used for
    // every read and every message.
    if (find_msr_safe() == 0)
        file_kind = KAVSMI_FILE_MSR_SAFE;
    else if (find_msr() == 0)
        file_kind = KAVSMI_FILE_MSR;
    else
        return fail(kExitUnavailable, kCommand,
                    "no MSR access (" KAVSMI_MSR_ROOT "/0/msr is missing); load the msr module "
                    "(modprobe msr) and run as root");

    // Without --cpu, every CPU under the MSR root is read, in ascending order.
    if (cpus.empty()) {
        if (int error = list_cpus(cpus); error != 0)
            return fail(kExitUnavailable, kCommand, "cannot list " KAVSMI_MSR_ROOT ": %s",
                        std::strerror(error));
    }

    std::vector<uint64_t> first;
    // The start is taken just before the first sample, and the elapsed time just before the
    // second. The figure therefore covers the real span even when Ctrl+C cut the wait short.
    double started = now_seconds();
    if (int status = sample(file_kind, cpus, first); status != kExitDone)
        return status;
    if (!options.interval) {
        if (options.json)
            print_json(cpus, first, nullptr, 0, output);
        else
            print_text(cpus, first, nullptr, 0, output);
        return kExitDone;
    }

    if (int error = wait_interval(interval); error != 0)
        return fail(kExitFailed, kCommand, "cannot wait for Ctrl+C: %s", std::strerror(error));
    std::vector<uint64_t> second;
    double seconds = now_seconds() - started;
    if (int status = sample(file_kind, cpus, second); status != kExitDone)
        return status;
    if (options.json)
        print_json(cpus, second, &first, seconds, output);
    else
        print_text(cpus, second, &first, seconds, output);
    return kExitDone;
}

} // namespace kavsmi_tool
