// How fast `kavsmi decode --id` turns standard input into ids, measured as a
// whole process (start, read, decode, write) over many records, next to the
// rate of the library's decode_afid on the same records in this same run.
// Standard input is once a file and once a pipe fed by this program.
//
// Rates are given per second of CPU time used (the tool's user and system
// time from wait4, the library loop's thread CPU time) and per second of wall
// time. On a machine shared with other builds the wall time mostly measures
// the others, so the targets are checked on CPU time: at least 1 M records a
// second from a file, and at least 0.7 of the library's rate. Exits 1 when
// one is missed.
//
// Run by `make bench`; on its own: build/default/bench/tool/bench_tool
// [records]. Options of the other benchmarks (--benchmark_...) are ignored.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kavsmi/ras_entry.h"

extern char **environ;

namespace
{

constexpr double kTargetRecordsPerSecond = 1e6;
constexpr double kTargetShareOfLibrary = 0.7;
constexpr int kRounds = 3; // the best round counts: noise only ever slows a run

// The two dumps of the library's own benchmark: a memory-controller record and
// a compute-die record that goes through the per-die table.
const uint64_t kDumps[2][16] = {
    {0xAAAA, 0xBC00000000000000ull, 0x1000, 0xBBBB, 0xCCCC, 0x000000C400150001ull, 0x2A, 0x1, 0x2,
     0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9},
    {0, 0x943A000000000000ull | (0x3Aull << 16), 0x2000, 0, 0, 0x000000B036430401ull, 0x11, 0, 0, 0,
     0, 0, 0, 0, 0, 0},
};

struct Seconds {
    double cpu = 1e9;
    double wall = 1e9;
};

// The shorter of each: noise only ever slows a run.
void keep_best(Seconds &best, const Seconds &round)
{
    best.cpu = std::min(best.cpu, round.cpu);
    best.wall = std::min(best.wall, round.wall);
}

double clock_seconds(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0) {
        std::perror("clock_gettime");
        std::exit(2);
    }
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double now_seconds()
{
    return clock_seconds(CLOCK_MONOTONIC);
}

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "bench_tool: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

// The input: one dump per line, as a register dump is written down.
std::string make_input(size_t records)
{
    std::string text;
    text.reserve(records * 200);
    char value[24];
    for (size_t i = 0; i < records; ++i) {
        const uint64_t *dump = kDumps[i % 2];
        for (int r = 0; r < 16; ++r) {
            std::snprintf(value, sizeof value, "%s0x%" PRIx64, r == 0 ? "" : " ", dump[r]);
            text += value;
        }
        text += '\n';
    }
    return text;
}

Seconds library_seconds(size_t records)
{
    volatile int sink = 0;
    double wall_start = now_seconds();
    double cpu_start = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (size_t i = 0; i < records; ++i)
        sink = sink + decode_afid(kDumps[i % 2], 16, 0, 0, RAS_RECORD_KIND_BANK);
    Seconds seconds{clock_seconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start, now_seconds() - wall_start};
    if (sink == 0)
        std::fprintf(stderr, "bench_tool: the library gave no ids\n");
    return seconds;
}

// Runs the tool with standard input from `input_fd` (or a pipe fed with
// `text` when input_fd is -1) and its output to `output_path`; its CPU time
// and the wall time from start to exit.
Seconds tool_seconds(int input_fd, const std::string &text, const char *output_path)
{
    int feed[2] = {-1, -1};
    if (input_fd < 0) {
        if (pipe2(feed, O_CLOEXEC) != 0)
            die("pipe");
        input_fd = feed[0];
    }
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0 ||
        posix_spawn_file_actions_adddup2(&actions, input_fd, 0) != 0 ||
        posix_spawn_file_actions_addopen(&actions, 1, output_path, O_WRONLY | O_CREAT | O_TRUNC,
                                         0644) != 0)
        die("posix_spawn_file_actions");
    char program[] = KAVSMI_TOOL_PATH;
    char command[] = "decode";
    char flag[] = "--id";
    char *argv[] = {program, command, flag, nullptr};
    double start = now_seconds();
    pid_t child = -1;
    if (int error = posix_spawn(&child, program, &actions, nullptr, argv, environ); error != 0) {
        errno = error;
        die("posix_spawn " KAVSMI_TOOL_PATH);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (feed[1] >= 0) {
        close(feed[0]);
        size_t done = 0;
        while (done < text.size()) {
            ssize_t put = write(feed[1], text.data() + done, text.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                die("write to the tool");
            done += static_cast<size_t>(put);
        }
        if (close(feed[1]) != 0)
            die("close");
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            die("wait4");
    }
    double wall = now_seconds() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_tool: the tool failed (wait status %d)\n", status);
        std::exit(2);
    }
    auto seconds_of = [](const timeval &time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return {seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), wall};
}

// One run with the output kept: the tool must give the library's id for
// every record, or its speed means nothing.
void check_output(int input_fd, size_t records)
{
    char path[] = "/tmp/kavsmi-bench-tool-ids.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        die("mkstemp");
    close(fd);
    if (lseek(input_fd, 0, SEEK_SET) != 0)
        die("lseek");
    tool_seconds(input_fd, "", path);
    FILE *ids = std::fopen(path, "r");
    if (ids == nullptr)
        die("fopen ids");
    int expected[2] = {decode_afid(kDumps[0], 16, 0, 0, RAS_RECORD_KIND_BANK),
                       decode_afid(kDumps[1], 16, 0, 0, RAS_RECORD_KIND_BANK)};
    size_t count = 0;
    int id = 0;
    bool right = true;
    while (std::fscanf(ids, "%d", &id) == 1) {
        right = right && id == expected[count % 2];
        ++count;
    }
    std::fclose(ids);
    unlink(path);
    if (!right || count != records) {
        std::fprintf(stderr, "bench_tool: the tool gave %zu ids, %s\n", count,
                     right ? "all right" : "some wrong");
        std::exit(2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    size_t records = 400000;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark", 11) != 0)
            records = std::strtoul(argv[i], nullptr, 10);
    if (records < 1000) {
        std::fprintf(stderr, "usage: bench_tool [records, at least 1000]\n");
        return 2;
    }
    // The tool may leave the pipe early on a fault; that must show as its status.
    std::signal(SIGPIPE, SIG_IGN);

    std::string text = make_input(records);
    char input_path[] = "/tmp/kavsmi-bench-tool-input.XXXXXX";
    int input_fd = mkstemp(input_path);
    if (input_fd < 0)
        die("mkstemp");
    unlink(input_path);
    if (write(input_fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        die("write the input");
    check_output(input_fd, records);

    Seconds library, from_file, from_pipe;
    for (int round = 0; round < kRounds; ++round) {
        keep_best(library, library_seconds(records));
        if (lseek(input_fd, 0, SEEK_SET) != 0)
            die("lseek");
        keep_best(from_file, tool_seconds(input_fd, "", "/dev/null"));
        keep_best(from_pipe, tool_seconds(-1, text, "/dev/null"));
    }
    close(input_fd);

    auto rate = [records](double seconds) { return static_cast<double>(records) / seconds; };
    std::printf("kavsmi decode --id over standard input: %zu records (16-value dumps, %zu bytes), "
                "best of %d rounds\n",
                records, text.size(), kRounds);
    std::printf("  M records/s                  per CPU second        per wall second\n");
    std::printf("  library decode_afid          %6.3f                %6.3f\n",
                rate(library.cpu) / 1e6, rate(library.wall) / 1e6);
    const struct {
        const char *name;
        const Seconds &seconds;
    } tool_runs[] = {{"tool, input from a file  ", from_file},
                     {"tool, input through a pipe", from_pipe}};
    for (const auto &run : tool_runs)
        std::printf("  %s   %6.3f (%.2f of it)     %6.3f (%.2f of it)\n", run.name,
                    rate(run.seconds.cpu) / 1e6, library.cpu / run.seconds.cpu,
                    rate(run.seconds.wall) / 1e6, library.wall / run.seconds.wall);
    bool met = rate(from_file.cpu) >= kTargetRecordsPerSecond &&
               library.cpu / from_file.cpu >= kTargetShareOfLibrary;
    std::printf("  target (file, per CPU second: >= %.1f M/s and >= %.2f of the library): %s\n",
                kTargetRecordsPerSecond / 1e6, kTargetShareOfLibrary, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
