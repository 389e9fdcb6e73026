// The search for installed copies on real folder trees: its depth, the payload it
// leaves out, the 50-entry limit, the version order, roots with blanks or a
// leading dash, and "/" searching /opt.
#include "child_process.h"
#include "orim_tree.h"
#include "scratch.h"

#include "host/orim_discovery.h"

#include <sys/mount.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using orim_tree::entries;
using orim_tree::make_folders;
using Paths = std::vector<std::string>;

// Result of one search: the function's return value, the count it wrote, and the listed paths,
// which are filled only on success.
struct Search {
    int result;
    int count;
    Paths found;
};

Search search(const std::string &root)
{
    auto table = std::make_unique<orim_tree::Table>();
    Search outcome{};
    // Preset to -7 so that the tests can see whether the function writes the count even when it
    // fails.
    outcome.count = -7;
    outcome.result = find_orim_installed(root.c_str(), table->rows, &outcome.count);
    if (outcome.result == 0)
        outcome.found = entries(table->rows, outcome.count);
    return outcome;
}

TEST(FindOrimInstalled, ReportsCopiesFourLevelsDownButNotFive)
{
    scratch::Folder root;
    // "a/b/orim/core-7.0.0" is four folder levels below the root, while the 6.4.0 copy is five, so
    // only the first is reported.
    make_folders(root.path(), {"a/b/orim/core-7.0.0", "a/b/c/orim/core-6.4.0"});
    Search outcome = search(root.path());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.found, Paths{root.at("a/b/orim/core-7.0.0")});
}

TEST(FindOrimInstalled, ReportsOnlyCoreFoldersInsideAnOrimFolder)
{
    scratch::Folder root;
    // Only folders named core-* directly inside a folder named orim count. Sub-folders of a copy,
    // core folders under another parent, and other names under orim are not reported.
    make_folders(root.path(),
                 {"orim/core-7.0.0", "orim/core-7.0.0/sub", "other/core-6.0", "orim/lib-7.0"});
    root.write("x/orim/core-5.0", "a file, not a folder");
    Search outcome = search(root.path());
    EXPECT_EQ(outcome.found, Paths{root.at("orim/core-7.0.0")});
}

struct PayloadCase {
    const char *name;
    const char *rootBelowScratch; // the search root, under the scratch folder
    const char *left_out;         // a copy inside the payload
    const char *kept;             // a copy beside it that is reported
};

TEST(FindOrimInstalled, LeavesOutCopiesInsideAnUnpackedInstallerPayload)
{
    const PayloadCase cases[] = {
        {"anything below orim-installer/component-orim", "kit",
         "orim-installer/component-orim/orim/core-7.0.0", "orim-installer/other/orim/core-6.0.0"},
        {"core folders of the base tree", "kit/component-orim", "base/x/orim/core-7.0.0",
         "extra/x/orim/core-6.0.0"},
        {"core folders of the gfx trees", "kit/component-orim", "gfx942/x/orim/core-7.0.0",
         "gpu942/x/orim/core-6.0.0"},
    };
    for (const PayloadCase &c : cases) {
        SCOPED_TRACE(c.name);
        scratch::Folder scratchRoot;
        std::string root = scratchRoot.at(c.rootBelowScratch);
        make_folders(root, {c.left_out, c.kept});
        Search outcome = search(root);
        EXPECT_EQ(outcome.found, Paths{root + "/" + c.kept});
    }
}

// Fifty copies in folders c00 to c49 (51 with c50), versions 1.<n>.
void make_copies(const scratch::Folder &root, int count)
{
    for (int n = 0; n < count; ++n) {
        char folder[64];
        // Two-digit folder names keep c00 to c49 in name order, and the version 1.n gives each
        // copy its own numeric version.
        snprintf(folder, sizeof(folder), "c%02d/orim/core-1.%d", n, n);
        make_folders(root.path(), {folder});
    }
}

const char *const TOO_MANY_WARNING =
    "Warning: Maximum number of paths reached. Some paths may not be stored.\n";

TEST(FindOrimInstalled, StoresFiftyCopiesWithoutAWarning)
{
    scratch::Folder root;
    scratch::Folder logs;
    make_copies(root, 50);
    Search outcome;
    {
        // Only stderr is redirected, and the capture ends before its file is read, so the
        // destructor's flush has already run.
        scratch::CapturedOutput captured(logs.at("stderr"), STDERR_FILENO);
        outcome = search(root.path());
    }
    EXPECT_EQ(outcome.result, 0);
    ASSERT_EQ(outcome.count, 50);
    EXPECT_EQ(outcome.found.front(), root.at("c00/orim/core-1.0"));
    // The last copy is 1.49 rather than 1.9, because versions are ordered by number.
    EXPECT_EQ(outcome.found.back(), root.at("c49/orim/core-1.49"));
    EXPECT_EQ(scratch::read_file(logs.at("stderr")), "");
}

TEST(FindOrimInstalled, StoresFiftyOfFiftyOneCopiesAndWarnsOnce)
{
    scratch::Folder root;
    scratch::Folder logs;
    make_copies(root, 51);
    Search outcome;
    {
        scratch::CapturedOutput captured(logs.at("stderr"), STDERR_FILENO);
        outcome = search(root.path());
    }
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count, 50);
    EXPECT_EQ(outcome.found.size(), 50U);
    // With 51 copies, the 51st is dropped, the count stays at the 50-entry limit, and the warning
    // is printed exactly once.
    EXPECT_EQ(scratch::read_file(logs.at("stderr")), TOO_MANY_WARNING);
}

TEST(FindOrimInstalled, SortsCopiesByVersionNumbers)
{
    scratch::Folder root;
    make_folders(root.path(), {"a/orim/core-7.0", "b/orim/core-6.4.10", "c/orim/core-6.4.9"});
    Search outcome = search(root.path());
    // Compared as numbers part by part, 6.4.9 comes before 6.4.10 even though text order would put
    // 6.4.10 first.
    EXPECT_EQ(outcome.found, (Paths{root.at("c/orim/core-6.4.9"), root.at("b/orim/core-6.4.10"),
                                    root.at("a/orim/core-7.0")}));
}

TEST(FindOrimInstalled, SearchesARootWithABlankAsOneFolder)
{
    scratch::Folder scratchRoot;
    // Split at the blank, the search would look into "my" instead.
    make_folders(scratchRoot.path(), {"my stack/orim/core-7.0.0", "my/orim/core-1.0.0"});
    Search outcome = search(scratchRoot.at("my stack"));
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.found, Paths{scratchRoot.at("my stack/orim/core-7.0.0")});
}

TEST(FindOrimInstalled, SearchesARelativeRootThatBeginsWithADash)
{
    scratch::Folder scratchRoot;
    make_folders(scratchRoot.path(), {"-newer/orim/core-7.0.0"});
    scratchRoot.write("-newer/keep", "find must not read the root as an option");
    // The chdir happens in a child process, so the test process keeps its working folder. The
    // expected path carries a "./" prefix ahead of the relative root.
    auto outcome = child_process::run([&] {
        ASSERT_EQ(chdir(scratchRoot.path().c_str()), 0);
        Search found = search("-newer");
        EXPECT_EQ(found.result, 0);
        EXPECT_EQ(found.found, Paths{"./-newer/orim/core-7.0.0"});
    });
    EXPECT_EQ(outcome, child_process::Outcome::passed);
    // The root's contents must still be in place after the search.
    EXPECT_TRUE(scratch::exists(scratchRoot.at("-newer/keep")));
}

TEST(FindOrimInstalled, RefusesRootsItCannotSearch)
{
    scratch::Folder scratchRoot;
    make_folders(scratchRoot.path(), {"orim/core-7.0.0", "empty"});
    // One slash plus 255 letters makes 256 characters.
    const std::string tooLong = "/" + std::string(255, 'a');
    const struct {
        const char *name;
        std::string root;
    } cases[] = {
        {"empty", ""},
        {"a disallowed character", scratchRoot.path() + ";true"},
        {"longer than 255 characters", tooLong},
        {"missing", scratchRoot.at("missing")},
        {"holding no copy", scratchRoot.at("empty")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Search outcome = search(c.root);
        // Every refused root, including a valid folder holding no copy, returns -1 and resets the
        // count to 0.
        EXPECT_EQ(outcome.result, -1);
        EXPECT_EQ(outcome.count, 0);
    }
    auto table = std::make_unique<orim_tree::Table>();
    int count = -7;
    // A null root is refused in the same way; a null count pointer is refused too, and there is
    // then nothing to write.
    EXPECT_EQ(find_orim_installed(nullptr, table->rows, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(find_orim_installed(scratchRoot.path().c_str(), table->rows, nullptr), -1);
}

TEST(FindOrimInstalled, RootSlashSearchesOpt)
{
    RUN_WITH_PRIVATE_MOUNTS(
        [] {
            // The first lambda returns true only when both tmpfs mounts succeed; the second runs
            // the search over them.
            return mount("orim-opt", "/opt", "tmpfs", 0, nullptr) == 0 &&
                   mount("orim-tmp", "/mnt", "tmpfs", 0, nullptr) == 0;
        },
        [] {
            make_folders("/opt", {"orim/core-7.0.0", "orim-6.4.0/orim/core-6.4.0"});
            // Four levels below "/" but outside /opt: a whole-system search finds it.
            make_folders("/mnt", {"x/orim/core-9.0.0"});
            Search outcome = search("/");
            EXPECT_EQ(outcome.result, 0);
            EXPECT_EQ(outcome.found,
                      (Paths{"/opt/orim-6.4.0/orim/core-6.4.0", "/opt/orim/core-7.0.0"}));
        });
}

// A signal handler installed without SA_RESTART, as curses installs its resize
// handler, so a signal makes a blocking read fail with EINTR; a timer sends the
// signal every few milliseconds while alive.
class InterruptingTimer
{
public:
    InterruptingTimer()
    {
        // sa_flags stays zero, so SA_RESTART is not set. The handler does nothing, so the signal
        // only interrupts blocking calls.
        struct sigaction note = {};
        note.sa_handler = [](int) {};
        sigemptyset(&note.sa_mask);
        EXPECT_EQ(sigaction(SIGALRM, &note, &saved_), 0);
        // Both the first expiry and the interval are 3000 microseconds, so SIGALRM arrives about
        // every 3 ms.
        itimerval every{{0, 3000}, {0, 3000}};
        EXPECT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
    }
    ~InterruptingTimer()
    {
        // The timer is stopped before the old handler is restored, so no SIGALRM can arrive under
        // a handler that might end the process.
        itimerval off{};
        (void)setitimer(ITIMER_REAL, &off, nullptr);
        (void)sigaction(SIGALRM, &saved_, nullptr);
    }
    InterruptingTimer(const InterruptingTimer &) = delete;
    InterruptingTimer &operator=(const InterruptingTimer &) = delete;

private:
    struct sigaction saved_ = {};
};

TEST(FindOrimInstalled, SignalsWhileFindIsSlowDoNotCutTheSearchShort)
{
    scratch::Folder root;
    make_folders(root.path(), {"orim/core-7.0.1"});
    scratch::Folder tools;
    // The reader waits on an empty pipe while the signals arrive.
    tools.write("find", "#!/bin/sh\nsleep 0.3\nexec /usr/bin/find \"$@\"\n", true);
    scratch::PathFront front(tools.path());
    Search outcome;
    {
        InterruptingTimer timer;
        outcome = search(root.path());
    }
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.found, Paths{root.at("orim/core-7.0.1")});
}

TEST(FindOrimInstalled, AFindThatDidNotRunToItsEndIsAFailureNotAnEmptyTarget)
{
    const struct {
        const char *name;
        const char *script;
    } cases[] = {
        {"killed", "#!/bin/sh\nkill -KILL $$\n"},
        {"killed after printing a copy", "#!/bin/sh\necho \"$1/orim/core-7.0.1\"\nkill -TERM $$\n"},
        {"not executable", "#!/bin/sh\nexit 126\n"},
        {"not found", "#!/bin/sh\nexit 127\n"},
    };
    // Killed runs, including one that printed a real copy's path first, and the shell's 126 and
    // 127 statuses must all give ORIM_FIND_FAILED with a count of 0. Partial output is never kept
    // as a result.
    scratch::Folder root;
    make_folders(root.path(), {"orim/core-7.0.1"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scratch::Folder tools;
        tools.write("find", c.script, true);
        scratch::PathFront front(tools.path());
        Search outcome = search(root.path());
        EXPECT_EQ(outcome.result, ORIM_FIND_FAILED);
        EXPECT_EQ(outcome.count, 0);
    }
}

TEST(FindOrimInstalled, UnreadableFoldersStillGiveWhatWasFound)
{
    scratch::Folder root;
    make_folders(root.path(), {"orim/core-7.0.1"});
    scratch::Folder tools;
    // find's status when some folders could not be read: the rest was searched.
    tools.write("find", "#!/bin/sh\n/usr/bin/find \"$@\"\nexit 1\n", true);
    scratch::PathFront front(tools.path());
    Search outcome = search(root.path());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.found, Paths{root.at("orim/core-7.0.1")});
}

// What find itself prints for the expression the search used to hand it: the
// regular expression and the three payload patterns, in the C locale.
Paths expression_search(const std::string &root)
{
    // The root is wrapped in single quotes for the shell, and stderr is discarded so that only the
    // matched paths are read back.
    std::string command = "LC_ALL=C /usr/bin/find '" + root +
                          "' -maxdepth 4 -type d -regex '.*/orim/core-[^/]*$'"
                          " ! -path '*/orim-installer/component-orim/*'"
                          " ! -path '*/component-orim/base/*/orim/core-*'"
                          " ! -path '*/component-orim/gfx*/*/orim/core-*' -print 2>/dev/null";
    Paths found;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return found;
    char line[FOUND_PATH_LENGTH];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        // strcspn cuts each line at its newline, so a line without one is kept whole.
        line[strcspn(line, "\n")] = '\0';
        found.emplace_back(line);
    }
    pclose(pipe);
    // Sorted so that the result can be compared with the search's sorted list regardless of find's
    // walk order.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(FindOrimInstalled, TellsCopiesAsFindsOwnExpressionDid)
{
    scratch::Folder scratchRoot;
    // Named as the payload folder, so its patterns can match within four levels.
    const std::string root = scratchRoot.at("component-orim");
    // Look-alikes of every kind beside the copies the search must report.
    make_folders(root, {"other/core-x", "other/core-7.0.1", "orim/core-7/sub", "orim/corex-7.0.1",
                        "orim/xcore-7.0.1", "orim/core-", "orimx/core-6.0", "xorim/core-5.0",
                        "a/orim/core-6.4.0", "orim/core-6.4.0/orim/core-1.0", "orim/Core-7.0.2",
                        "orim-installer/component-orim/orim/core-1", "orim-installer/orim/core-2",
                        "base/x/orim/core-3", "base/orim/core-4", "gfx9/x/orim/core-5",
                        "gfx9/orim/core-6", "gfx/x/orim/core-8", "gpu9/x/orim/core-9"});
    scratchRoot.write("component-orim/c/orim/core-7.0.3", "a file");
    Search outcome = search(root);
    ASSERT_EQ(outcome.result, 0);
    Paths sorted = outcome.found;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](const char *below) { return root + "/" + below; };
    EXPECT_EQ(
        sorted,
        (Paths{at("a/orim/core-6.4.0"), at("base/orim/core-4"), at("gfx9/orim/core-6"),
               at("gpu9/x/orim/core-9"), at("orim-installer/orim/core-2"), at("orim/core-"),
               at("orim/core-6.4.0"), at("orim/core-6.4.0/orim/core-1.0"), at("orim/core-7")}));
    // The search must agree exactly with what find itself selects for the same expression.
    EXPECT_EQ(sorted, expression_search(root));
}

TEST(FindOrimInstalled, FollowsALinkGivenAsTheRootButNoLinkBelowIt)
{
    scratch::Folder disk;
    make_folders(disk.path(), {"stack/orim/core-7.0.1", "elsewhere/orim/core-6.0.0"});
    // opt links to stack and is given as the root; stack/more links to elsewhere below it.
    ASSERT_EQ(symlink(disk.at("stack").c_str(), disk.at("opt").c_str()), 0);
    ASSERT_EQ(symlink(disk.at("elsewhere").c_str(), disk.at("stack/more").c_str()), 0);
    Search outcome = search(disk.at("opt"));
    EXPECT_EQ(outcome.result, 0);
    // The result keeps the link's name as its prefix, and the copy reached through stack/more is
    // not listed.
    EXPECT_EQ(outcome.found, Paths{disk.at("opt/orim/core-7.0.1")});
}

TEST(FindOrimInstalled, FindsACopyBelowANameThatIsNoCharacterInTheUsersLocale)
{
    scratch::Folder root;
    make_folders(root.path(), {"caf\xe9/orim/core-7.0.1"});
    const char *saved = getenv("LC_ALL");
    std::string savedValue = saved != nullptr ? saved : "";
    // LC_ALL is restored right after the call and before any assertion, so a failed expectation
    // cannot leave the changed locale to later tests.
    setenv("LC_ALL", "C.UTF-8", 1);
    Search outcome = search(root.path());
    if (saved != nullptr)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.found, Paths{root.at("caf\xe9/orim/core-7.0.1")});
}

struct CopiesSearch {
    int result;
    OrimCopyCount count;
    Paths found;
};

CopiesSearch search_keeping(const std::string &root, const char *stackVersion)
{
    auto table = std::make_unique<orim_tree::Table>();
    CopiesSearch outcome{};
    outcome.result = find_orim_copies(root.c_str(), stackVersion, -1, table->rows, &outcome.count);
    // Unlike search(), the paths are read whatever the result, using the listed count from the
    // OrimCopyCount.
    outcome.found = entries(table->rows, outcome.count.listed);
    return outcome;
}

TEST(FindOrimCopies, KeepsTheStacksVersionWhenThereAreMoreCopiesThanTheTableHolds)
{
    scratch::Folder root;
    // 55 older copies, then two of the stack's version that sort last.
    for (int n = 0; n < 55; ++n)
        make_folders(root.path(), {"o" + std::to_string(n) + "/orim/core-6." + std::to_string(n)});
    make_folders(root.path(), {"y/orim/core-7.0.9", "z/orim/core-7.0.1"});
    // 55 copies of 6.n plus 2 of 7.0 make 57 found. Given 7.0.1, the expectations keep both 7.0
    // copies, 7.0.9 included, in the last two slots, leaving 48 slots for the oldest, 6.0 through
    // 6.47.
    CopiesSearch outcome = search_keeping(root.path(), "7.0.1");
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.count.listed, FOUND_PATH_MAX);
    EXPECT_EQ(outcome.count.found, 57);
    ASSERT_EQ(outcome.found.size(), size_t{FOUND_PATH_MAX});
    // The two copies of 7.0 last, in order; the rest are the oldest 48.
    EXPECT_EQ(outcome.found[48], root.at("z/orim/core-7.0.1"));
    EXPECT_EQ(outcome.found[49], root.at("y/orim/core-7.0.9"));
    EXPECT_EQ(outcome.found[0], root.at("o0/orim/core-6.0"));
    EXPECT_EQ(outcome.found[47], root.at("o47/orim/core-6.47"));

    // Without a version to keep, the oldest fifty.
    outcome = search_keeping(root.path(), nullptr);
    EXPECT_EQ(outcome.count.found, 57);
    EXPECT_EQ(outcome.found.back(), root.at("o49/orim/core-6.49"));
}

TEST(FindOrimCopies, AMissingFindIsToldApartFromAFailedOne)
{
    scratch::Folder root;
    make_folders(root.path(), {"orim/core-7.0.1"});
    scratch::Folder empty;
    const char *saved = getenv("PATH");
    std::string savedPath = saved != nullptr ? saved : "";
    // A PATH naming only an empty folder leaves no find to run, which must give ORIM_FIND_MISSING
    // rather than ORIM_FIND_FAILED. PATH is put back before the expectations run.
    setenv("PATH", empty.path().c_str(), 1);
    CopiesSearch outcome = search_keeping(root.path(), "7.0.1");
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(outcome.result, ORIM_FIND_MISSING);
    EXPECT_EQ(outcome.count.listed, 0);
    EXPECT_EQ(outcome.count.found, 0);
}

} // namespace
