// The stack status check's search (the search child with its find, as the stack
// options screen runs it, without the progress bar) against a bare
// `find ROOT -maxdepth 4 -type d` over the same generated tree. The two run in
// turns, alternating which goes first, so a busy moment of the machine weighs on
// both; the figures are medians, and the ratio is the median of the per-pair
// ratios. For context, the search's expression as it was before (no name test,
// the user's UTF-8 locale) is timed in the same turns.
//
//   bench_search [--entries=N] [--runs=N] [--dir=FOLDER]
//
// Without --entries the trees have 10,000, 100,000 and 500,000 entries. Options
// of the benchmark library (--benchmark_...) are accepted and ignored, so
// `make bench` can run it with the others.
#include "search_tree.h"

#include "host/orim_status.h"

#include "common/bounded_copy.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{

using search_bench::TreeShape;

double now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Processor time (user and system) of every reaped child and grandchild so far,
// in milliseconds: on a busy machine a firmer figure than the wall clock.
double children_cpu_ms()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One timed run: wall clock and processor time of the processes it started.
struct Timing {
    double wall;
    double cpu;
};

template <typename Run> Timing timed(Run run)
{
    double cpu = children_cpu_ms();
    double wall = run();
    return {wall, wall < 0 ? -1 : children_cpu_ms() - cpu};
}

// Runs `argv` with output and errors on /dev/null and `locale` as LC_ALL (none
// when null); the milliseconds from fork to reaping, or -1 when it failed.
double time_command(const std::vector<const char *> &argv, const char *locale)
{
    double start = now_ms();
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0)
            _exit(127);
        if (locale != nullptr)
            setenv("LC_ALL", locale, 1);
        execvp(argv[0], const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    double elapsed = now_ms() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

double time_bare_find(const std::string &root)
{
    return time_command({"find", root.c_str(), "-maxdepth", "4", "-type", "d", nullptr}, nullptr);
}

// The search's expression before the name test and LC_ALL=C, in a UTF-8 locale.
double time_earlier_search(const std::string &root)
{
    return time_command({"find", root.c_str(), "-maxdepth", "4", "-type", "d", "-regex",
                         ".*/orim/core-[^/]*$", "!", "-path", "*/orim-installer/component-orim/*",
                         "!", "-path", "*/component-orim/base/*/orim/core-*", "!", "-path",
                         "*/component-orim/gfx*/*/orim/core-*", "-print", nullptr},
                        "C.UTF-8");
}

// The status check's search; the copies it listed in `listed`.
double time_status_search(OrimConfig *config, int *listed)
{
    const OrimSearchSetup setup = {"7.0.1", nullptr, -1};
    double start = now_ms();
    int result = find_orim_with_progress(config, config->targetPath, setup);
    double elapsed = now_ms() - start;
    *listed = config->foundPathCount;
    return result == 0 ? elapsed : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    std::vector<double> bare, search, earlier, ratio, bareCpu, searchCpu, cpuRatio;
};

bool run_size(const std::string &folder, long entries, int runs)
{
    std::string root = folder + "/tree-" + std::to_string(entries);
    TreeShape shape{};
    double made = now_ms();
    if (!search_bench::make_tree(root, entries, &shape)) {
        perror(("cannot make " + root).c_str());
        search_bench::remove_tree(root);
        return false;
    }
    fprintf(stderr, "tree of %ld entries (%ld folders, %d copies) made in %.0f ms\n", shape.entries,
            shape.folders, shape.copies, now_ms() - made);

    auto config = std::make_unique<OrimConfig>();
    orim::copy_text(config->targetPath, root.c_str());
    config->targetPathValid = 1;
    int listed = 0;
    // Warm-up: the tree into the page cache, find into memory.
    bool ok = time_bare_find(root) >= 0 && time_status_search(config.get(), &listed) >= 0 &&
              time_earlier_search(root) >= 0;
    if (!ok || listed != shape.copies) {
        fprintf(stderr, "the search failed or listed %d of %d copies\n", listed, shape.copies);
        search_bench::remove_tree(root);
        return false;
    }
    auto bareRun = [&] { return timed([&] { return time_bare_find(root); }); };
    auto searchRun = [&] {
        return timed([&] { return time_status_search(config.get(), &listed); });
    };
    Figures figures;
    for (int run = 0; run < runs && ok; ++run) {
        Timing bare, search;
        if (run % 2 == 0) {
            bare = bareRun();
            search = searchRun();
        } else {
            search = searchRun();
            bare = bareRun();
        }
        double earlier = time_earlier_search(root);
        ok = bare.wall > 0 && search.wall > 0 && earlier > 0;
        figures.bare.push_back(bare.wall);
        figures.search.push_back(search.wall);
        figures.earlier.push_back(earlier);
        figures.ratio.push_back(search.wall / bare.wall);
        figures.bareCpu.push_back(bare.cpu);
        figures.searchCpu.push_back(search.cpu);
        if (bare.cpu > 0)
            figures.cpuRatio.push_back(search.cpu / bare.cpu);
    }
    search_bench::remove_tree(root);
    if (!ok) {
        fprintf(stderr, "a run failed\n");
        return false;
    }
    printf("| %ld | %d | %.2f | %.2f | %.2f | %.1f | %.1f | %.2f | %.2f |\n", shape.entries, runs,
           median(figures.bare), median(figures.search), median(figures.ratio),
           median(figures.bareCpu), median(figures.searchCpu), median(figures.cpuRatio),
           median(figures.earlier));
    fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<long> sizes = {10000, 100000, 500000};
    int runs = 0;
    const char *tmp = getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (strncmp(arg, "--entries=", 10) == 0) {
            sizes = {atol(arg + 10)};
        } else if (strncmp(arg, "--runs=", 7) == 0) {
            runs = atoi(arg + 7);
        } else if (strncmp(arg, "--dir=", 6) == 0) {
            base = arg + 6;
        } else if (strncmp(arg, "--benchmark_", 12) != 0) {
            fprintf(stderr, "usage: bench_search [--entries=N] [--runs=N] [--dir=FOLDER]\n");
            return 2;
        }
    }
    char folderTemplate[4096];
    if (!orim::format_text(folderTemplate, "%s/orim-search-bench-XXXXXX", base.c_str()) ||
        mkdtemp(folderTemplate) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    printf("status check's search against find ROOT -maxdepth 4 -type d (ms, medians)\n");
    printf("| entries | runs | bare find | the search | ratio | bare find CPU | search CPU | CPU "
           "ratio | search before (UTF-8) |\n");
    printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    bool ok = true;
    for (long entries : sizes) {
        int count = runs > 0 ? runs : (entries >= 500000 ? 7 : 21);
        ok = run_size(folderTemplate, entries, count) && ok;
    }
    rmdir(folderTemplate);
    return ok ? 0 : 1;
}
