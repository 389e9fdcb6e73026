// The status check's decisions: which found copy is this stack's version, whether
// the package manager owns it, what the record says afterwards and the verdict
// the screen shows. Package-manager copies live under /opt, so those cases run in
// a private mount namespace with a tmpfs there and stand-in package tools on PATH.
#include "child_process.h"
#include "orim_tree.h"
#include "package_tools.h"
#include "scratch.h"

#include "host/orim_status.h"
#include "toolkit/progress_bar.h"
#include "toolkit/screen_layout.h"

#include "common/bounded_copy.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Paths = std::vector<std::string>;

// Major 7 and minor 0 decide which found copies count as this stack's version; the third number
// plays no part (see IsSameStackVersion).
const char *const STACK_VERSION = "7.0.1";
// One line as the package tool scripts print it: a package name followed by its version.
const char *const APT_CORE_7_0_0 = "orim-core7.0.0 7.0.0-1\n";

std::unique_ptr<OrimConfig> record_for(const std::string &target)
{
    auto config = std::make_unique<OrimConfig>();
    orim::copy_text(config->targetPath, target.c_str());
    config->targetPathValid = 1;
    // installOrim is set so the verdict reports on the target instead of clearing.
    config->installOrim = 1;
    // Left from an earlier check: every check starts again from nothing found.
    config->installFound = 1;
    // Status 2, package index 4 and runfile index 3 are stale values. The invalid-path case
    // expects them back unchanged; every case that searches expects them replaced.
    config->installStatus = 2;
    config->pkgInstallIndex = 4;
    config->runfileInstallIndex = 3;
    return config;
}

// The record's four decision fields, compared as one value so that a failure prints all four at
// once.
struct Decision {
    int installFound;
    int installStatus;
    int pkgInstallIndex;
    int runfileInstallIndex;
};

Decision decision_of(const OrimConfig &config)
{
    return {config.installFound, config.installStatus, config.pkgInstallIndex,
            config.runfileInstallIndex};
}

bool operator==(const Decision &a, const Decision &b)
{
    return a.installFound == b.installFound && a.installStatus == b.installStatus &&
           a.pkgInstallIndex == b.pkgInstallIndex && a.runfileInstallIndex == b.runfileInstallIndex;
}

// gtest uses this to print a Decision in a failure message.
std::ostream &operator<<(std::ostream &out, const Decision &d)
{
    return out << "{found " << d.installFound << ", status " << d.installStatus << ", pkg "
               << d.pkgInstallIndex << ", runfile " << d.runfileInstallIndex << "}";
}

Paths found_of(const OrimConfig &config)
{
    return orim_tree::entries(config.foundPaths, config.foundPathCount);
}

struct ExpectedVerdict {
    OrimVerdictKind kind;
    short colourPair;
    std::string text;
};

void expect_verdict(const OrimConfig &config, const ExpectedVerdict &expected)
{
    // The two-argument call passes no notes, so the texts checked here are the ones given without
    // any search notes.
    OrimStatusVerdict verdict = orim_status_verdict(&config, STACK_VERSION);
    EXPECT_EQ(verdict.kind, expected.kind);
    EXPECT_EQ(verdict.colourPair, expected.colourPair);
    EXPECT_EQ(std::string(verdict.text), expected.text);
}

const ExpectedVerdict PATH_VALID = {OrimVerdictKind::Normal, PAIR_GREEN,
                                    "Orim 7.0.1: Install Path valid."};
const ExpectedVerdict PACKAGE_COPY = {OrimVerdictKind::Error, PAIR_RED,
                                      "Orim 7.0.1 package manager install found. Uninstall "
                                      "required."};
const ExpectedVerdict RUNFILE_COPY = {OrimVerdictKind::Warning, PAIR_YELLOW,
                                      "Orim 7.0.1 runfile install found.  Uninstall optional."};
const ExpectedVerdict PATH_INVALID = {OrimVerdictKind::Error, PAIR_RED,
                                      "Orim Install Path Invalid"};

TEST(OrimStatusVerdict, WordsEachStateOfTheRecord)
{
    const struct {
        const char *name;
        int installOrim;
        int targetPathValid;
        int installStatus;
        ExpectedVerdict verdict;
    } cases[] = {
        {"stack off", 0, 0, 1, {OrimVerdictKind::Clear, 0, ""}},
        {"invalid path", 1, 0, 1, PATH_INVALID},
        {"nothing of this version", 1, 1, 0, PATH_VALID},
        {"package-manager copy", 1, 1, 1, PACKAGE_COPY},
        {"runfile copy", 1, 1, 2, RUNFILE_COPY},
        {"search failed",
         1,
         1,
         ORIM_INSTALL_STATUS_SEARCH_FAILED,
         {OrimVerdictKind::Error, PAIR_RED, "Orim 7.0.1: search for installed copies failed."}},
        {"unknown",
         1,
         1,
         7,
         {OrimVerdictKind::Error, PAIR_RED, "Orim installation status unknown."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto config = std::make_unique<OrimConfig>();
        // The flag fields are 8-bit, hence the casts from the case table's ints.
        config->installOrim = static_cast<uint8_t>(c.installOrim);
        config->targetPathValid = static_cast<uint8_t>(c.targetPathValid);
        config->installStatus = c.installStatus;
        expect_verdict(*config, c.verdict);
    }
}

TEST(OrimStatusVerdict, KeepsALongVersionWithinTheText)
{
    auto config = std::make_unique<OrimConfig>();
    config->installOrim = 1;
    config->targetPathValid = 1;
    config->installStatus = 1;
    // A version of VERSION_LINE_LENGTH - 1 characters still appears whole in the text.
    std::string version(VERSION_LINE_LENGTH - 1, '9');
    OrimStatusVerdict verdict = orim_status_verdict(config.get(), version.c_str());
    EXPECT_EQ(std::string(verdict.text),
              "Orim " + version + " package manager install found. Uninstall required.");
}

TEST(OrimUninstallSelectable, FollowsTheCopiesFound)
{
    const struct {
        const char *name;
        int installFound;
        int installStatus;
        int foundPathCount;
        bool selectable;
    } cases[] = {
        {"nothing of this version", 0, 0, 3, false},
        {"runfile copy alone", 1, 2, 1, true},
        {"package-manager copy alone", 1, 1, 1, false},
        {"package-manager copy and another", 1, 1, 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto config = std::make_unique<OrimConfig>();
        config->installFound = static_cast<uint8_t>(c.installFound);
        config->installStatus = c.installStatus;
        config->foundPathCount = c.foundPathCount;
        EXPECT_EQ(orim_uninstall_selectable(config.get()), c.selectable);
    }
}

TEST(IsSameStackVersion, ComparesMajorAndMinorOfTheCopysOwnVersion)
{
    const struct {
        const char *path;
        const char *stack;
        bool same;
    } cases[] = {
        {"/opt/orim/core-7.0.0", "7.0.1", true},
        {"/opt/orim/core-7.0", "7.0.1", true},
        {"/opt/orim/core-07.00.5", "7.0.1", true},
        {"/opt/orim/core-7", "7.0.1", true},
        {"/opt/orim/core-7.0.0", "7.0", true},
        {"/opt/orim/core-17.0.0", "7.0.1", false},
        {"/opt/orim/core-7.01.0", "7.0.1", false},
        {"/opt/orim/core-7.1.0", "7.0.1", false},
        {"/opt/orim/core-6.4.0", "7.0.1", false},
        {"/home/u/7.0-old/orim/core-6.4.0", "7.0.1", false},
        {"/srv/core-7.0/orim/core-6.4.0", "7.0.1", false},
        {"/opt/orim/core-beta", "7.0.1", false},
        {"/opt/orim/core-7.0.0", "", false},
        {"/opt/orim/core-7.0.0", "v7.0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " for " + c.stack);
        EXPECT_EQ(is_same_stack_version(c.path, c.stack), c.same);
    }
}

// One ownership case: the distribution family, the install target, the found copy, what the deb
// and rpm scripts print, and the expected answer (1 owned, 0 not).
struct OwnerCase {
    const char *name;
    int family;
    const char *target;
    const char *path;
    const char *deb;
    const char *rpm;
    int owned;
};

TEST(CheckTargetForPackageInstall, AsksThePackageToolsOnlyAboutTheDefaultLocation)
{
    const OwnerCase cases[] = {
        {"apt lists the versioned core", 0, "/opt", "/opt/orim/core-7.0.0", APT_CORE_7_0_0, "", 1},
        {"apt lists a gfx package of the version", 0, "/", "/opt/orim/core-7.0.0",
         "orim-core7.0.0-gfx942 7.0.0-1\n", "", 1},
        {"apt lists another version", 0, "/opt", "/opt/orim/core-7.0.1", APT_CORE_7_0_0,
         "orim-core-7.0.1-1\n", 0},
        // Neither query may read a longer version as this one.
        {"the packages hold only a longer version", 0, "/opt", "/opt/orim/core-7.0.1",
         "orim-core7.0.10 7.0.10-1\n", "", 0},
        {"the packages hold only a version ending in it", 0, "/opt", "/opt/orim/core-7.0.1",
         "orim-core17.0.1 17.0.1-1\n", "", 0},
        {"dpkg's core listing mentions the version", 0, "/opt", "/opt/orim-7.0.0/orim/core-7.0.0",
         "orim-core 7.0.0-1\n", "", 1},
        {"rpm's core listing mentions the version", 1, "/opt", "/opt/orim/core-7.0.0", "",
         "orim-core-7.0.0-1.x86_64\n", 1},
        {"a custom target is never the package manager's", 0, "/home/u", "/opt/orim/core-7.0.0",
         APT_CORE_7_0_0, "", 0},
        {"a copy outside /opt/orim is never the package manager's", 0, "/opt",
         "/opt/other/orim/core-7.0.0", APT_CORE_7_0_0, "", 0},
        {"rpm lists the versioned core", 1, "/opt", "/opt/orim/core-7.0.0", "", "orim-core7.0.0\n",
         1},
        {"rpm lists a gfx package of the version", 2, "/opt", "/opt/orim/core-7.0.0", "",
         "orim-core7.0.0-gfx942-1.x86_64\n", 1},
        {"rpm lists nothing of it", 1, "/opt", "/opt/orim/core-7.0.0", APT_CORE_7_0_0,
         "orim-runtime-7.0.0-1.x86_64\n", 0},
        {"a copy without a version", 0, "/opt", "/opt/orim/core-beta", APT_CORE_7_0_0, "", 0},
    };
    for (const OwnerCase &c : cases) {
        SCOPED_TRACE(c.name);
        scratch::Folder tools;
        package_tools::write(tools, c.deb, c.rpm);
        scratch::PathFront front(tools.path());
        EXPECT_EQ(check_target_for_package_install(c.target, c.path, c.family), c.owned);
    }
}

const ExpectedVerdict SEARCH_FAILED = {OrimVerdictKind::Error, PAIR_RED,
                                       "Orim 7.0.1: search for installed copies failed."};

// A tmpfs over /opt holding `folders`, in the child's own mount namespace.
std::function<bool()> opt_holding(const std::vector<std::string> &folders)
{
    // The folder list is captured by value because the lambda runs later, in the child. A mount
    // that fails returns false and no folders are made.
    return [folders] {
        if (mount("orim-opt", "/opt", "tmpfs", 0, nullptr) != 0)
            return false;
        for (const std::string &folder : folders)
            orim_tree::make_folders("/opt", {folder});
        return true;
    };
}

// The record a case starts from: a stale table when the path is invalid.
std::unique_ptr<OrimConfig> start_record(const std::string &target, bool pathValid)
{
    auto config = record_for(target);
    // Only an invalid path gets a stale one-row table. The NotChecked case expects that table kept
    // as it is.
    if (!pathValid) {
        config->targetPathValid = 0;
        orim::copy_text(config->foundPaths[0], "/old/orim/core-6.0.0");
        config->foundPathCount = 1;
    }
    return config;
}

struct StatusCase {
    const char *name;
    // "/opt" or "/": a tmpfs over /opt in a private mount namespace; anything
    // else a folder of that name in a scratch folder.
    const char *target;
    std::vector<std::string> folders; // made under the target (under /opt for "/")
    const char *debListing;           // what the stand-in package tools report
    const char *find;                 // a stand-in find's script, or null for the host's
    // Whether the record's target path starts out valid.
    bool pathValid;
    OrimStatusOutcome outcome;
    // The expected installFound, installStatus, pkgInstallIndex and runfileInstallIndex after the
    // check; -1 means no copy was marked.
    Decision decision;
    Paths found; // relative to the folders' root; absolute when beginning with "/"
    bool selectable;
    ExpectedVerdict verdict;
};

// The script kills its own shell with SIGKILL, so the search fails no matter what folders exist.
const char *const KILLED_FIND = "#!/bin/sh\nkill -KILL $$\n";

const StatusCase statusCases[] = {
    {"a runfile copy under a custom target is a warning",
     "my stack",
     {"orim/core-7.0.0"},
     "",
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {1, 2, -1, 0},
     {"orim/core-7.0.0"},
     true,
     RUNFILE_COPY},
    {"another version only leaves the path valid",
     "t",
     {"orim/core-6.4.0"},
     "",
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {0, 0, -1, -1},
     {"orim/core-6.4.0"},
     false,
     PATH_VALID},
    {"a failed search is an error, never a valid path",
     "t",
     {"orim/core-7.0.1"},
     "",
     KILLED_FIND,
     true,
     OrimStatusOutcome::SearchFailed,
     {0, ORIM_INSTALL_STATUS_SEARCH_FAILED, -1, -1},
     {},
     false,
     SEARCH_FAILED},
    {"neither version 17 nor a folder named 7.0-old is version 7.0",
     "t",
     {"a/orim/core-17.0.0", "7.0-old/orim/core-6.4.0"},
     "",
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {0, 0, -1, -1},
     {"7.0-old/orim/core-6.4.0", "a/orim/core-17.0.0"},
     false,
     PATH_VALID},
    {"the oldest same-version copy is the one marked",
     "t",
     {"c/orim/core-7.0.5", "b/orim/core-7.0.0", "a/orim/core-6.4.0"},
     "",
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {1, 2, -1, 1},
     {"a/orim/core-6.4.0", "b/orim/core-7.0.0", "c/orim/core-7.0.5"},
     true,
     RUNFILE_COPY},
    {"nothing found leaves the path valid",
     "t",
     {},
     "",
     nullptr,
     true,
     OrimStatusOutcome::NoCopies,
     {0, 0, -1, -1},
     {},
     false,
     PATH_VALID},
    {"an invalid path changes nothing",
     "t",
     {"orim/core-7.0.0"},
     "",
     nullptr,
     false,
     OrimStatusOutcome::NotChecked,
     {1, 2, 4, 3},
     {"/old/orim/core-6.0.0"},
     true,
     PATH_INVALID},
    {"a package-manager copy under /opt blocks the install",
     "/opt",
     {"orim/core-7.0.0"},
     APT_CORE_7_0_0,
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {1, 1, 0, -1},
     {"orim/core-7.0.0"},
     false,
     PACKAGE_COPY},
    {"a package-manager copy under / blocks the install",
     "/",
     {"orim/core-7.0.0"},
     APT_CORE_7_0_0,
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {1, 1, 0, -1},
     {"orim/core-7.0.0"},
     false,
     PACKAGE_COPY},
    {"a package-manager copy beside an older runfile copy",
     "/opt",
     {"orim/core-7.0.0", "orim-6.4.0/orim/core-6.4.0"},
     APT_CORE_7_0_0,
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {1, 1, 1, -1},
     {"orim-6.4.0/orim/core-6.4.0", "orim/core-7.0.0"},
     true,
     PACKAGE_COPY},
    {"a copy under /opt the package tools do not list is a runfile copy",
     "/opt",
     {"orim/core-7.0.0"},
     "orim-core6.4.0 6.4.0-1\n",
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {1, 2, -1, 0},
     {"orim/core-7.0.0"},
     true,
     RUNFILE_COPY},
    {"a four-number package version is the package manager's copy",
     "/opt",
     {"orim/core-7.0.1"},
     "orim-core 7.0.1.70001-1\n",
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {1, 1, 0, -1},
     {"orim/core-7.0.1"},
     false,
     PACKAGE_COPY},
    {"a package copy blocks even behind an older runfile copy of the version",
     "/opt",
     {"orim-7.0.0/orim/core-7.0.0", "orim/core-7.0.1"},
     "orim-core7.0.1 7.0.1-1\n",
     nullptr,
     true,
     OrimStatusOutcome::Searched,
     {1, 1, 1, -1},
     {"orim-7.0.0/orim/core-7.0.0", "orim/core-7.0.1"},
     true,
     PACKAGE_COPY},
};

void check_case(const StatusCase &c, const std::string &target, const std::string &root)
{
    auto config = start_record(target, c.pathValid);
    OrimStatusNotes notes{};
    // copiesNotListed starts at -7 so the test shows the check writing it. Only a NotChecked
    // outcome may leave it alone.
    notes.copiesNotListed = -7;
    EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr, &notes),
              c.outcome);
    EXPECT_EQ(decision_of(*config), c.decision);
    Paths expected;
    for (const std::string &path : c.found)
        expected.push_back(path[0] == '/' ? path : root + "/" + path);
    EXPECT_EQ(found_of(*config), expected);
    EXPECT_EQ(orim_uninstall_selectable(config.get()), c.selectable);
    if (c.outcome != OrimStatusOutcome::NotChecked) {
        EXPECT_EQ(notes.copiesNotListed, 0);
    }
    expect_verdict(*config, c.verdict);
}

TEST(CheckOrimInstallStatus, DecidesFromTheCopiesUnderTheTarget)
{
    for (const StatusCase &c : statusCases) {
        SCOPED_TRACE(c.name);
        scratch::Folder tools;
        // The rpm script prints nothing in these cases; each case's dpkg listing decides
        // ownership.
        package_tools::write(tools, c.debListing, "");
        if (c.find != nullptr)
            tools.write("find", c.find, true);
        scratch::PathFront front(tools.path());
        std::string target = c.target;
        // These targets need real copies under /opt. The case runs over a tmpfs in a private mount
        // namespace, and found paths are relative to /opt.
        if (target == "/opt" || target == "/") {
            RUN_WITH_PRIVATE_MOUNTS(opt_holding(c.folders), [&] { check_case(c, target, "/opt"); });
            continue;
        }
        // Any other target is made as a folder of that name inside a scratch folder, so "my stack"
        // also tests a path with a space.
        scratch::Folder scratchRoot;
        std::string root = scratchRoot.at(target);
        std::filesystem::create_directories(root);
        for (const std::string &folder : c.folders)
            orim_tree::make_folders(root, {folder});
        check_case(c, root, root);
    }
}

// Copies of 6.<n> in folders o00 to o<count-1> under `root`.
std::vector<std::string> older_copies(int count)
{
    std::vector<std::string> folders;
    for (int n = 0; n < count; ++n) {
        char folder[64];
        // Two-digit numbers keep o00 to o58 in numeric order when sorted, and every one of them
        // sorts before "orim" and "z".
        snprintf(folder, sizeof folder, "o%02d/orim/core-6.%d", n, n);
        folders.emplace_back(folder);
    }
    return folders;
}

TEST(CheckOrimInstallStatus, TheVerdictSeesCopiesBeyondTheFiftyListed)
{
    // Newest of all, the kit's version would be the first to go from a list of
    // the oldest fifty.
    scratch::Folder root;
    for (const std::string &folder : older_copies(59))
        orim_tree::make_folders(root.path(), {folder});
    // 59 older copies plus this one make 60, ten more than FOUND_PATH_MAX.
    orim_tree::make_folders(root.path(), {"z/orim/core-7.0.1"});
    auto config = record_for(root.path());
    OrimStatusNotes notes{};
    EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr, &notes),
              OrimStatusOutcome::Searched);
    ASSERT_EQ(config->foundPathCount, FOUND_PATH_MAX);
    EXPECT_EQ(notes.copiesNotListed, 10);
    // The same-version copy keeps the last row, index 49; rows 0 to 48 hold the 49 oldest, and 60
    // - 50 = 10 copies go unlisted.
    EXPECT_EQ(decision_of(*config), (Decision{1, 2, -1, FOUND_PATH_MAX - 1}));
    EXPECT_EQ(std::string(config->foundPaths[FOUND_PATH_MAX - 1]), root.at("z/orim/core-7.0.1"));
    // The rest of the list is the oldest copies, in order.
    EXPECT_EQ(std::string(config->foundPaths[0]), root.at("o00/orim/core-6.0"));
    EXPECT_EQ(std::string(config->foundPaths[FOUND_PATH_MAX - 2]), root.at("o48/orim/core-6.48"));
    OrimStatusVerdict verdict = orim_status_verdict(config.get(), STACK_VERSION, &notes);
    EXPECT_EQ(verdict.kind, OrimVerdictKind::Warning);
    EXPECT_EQ(std::string(verdict.text), "Orim 7.0.1 runfile install found. 10 copies not listed.");
}

TEST(CheckOrimInstallStatus, APackageCopyBeyondTheFiftyListedStillBlocks)
{
    scratch::Folder tools;
    package_tools::write(tools, "orim-core7.0.1 7.0.1-1\n", "");
    scratch::PathFront front(tools.path());
    std::vector<std::string> folders = older_copies(59);
    // "o00" to "o58" sort before "orim", so the package copy comes last and is marked at index
    // FOUND_PATH_MAX - 1.
    folders.emplace_back("orim/core-7.0.1");
    RUN_WITH_PRIVATE_MOUNTS(opt_holding(folders), [] {
        auto config = record_for("/opt");
        OrimStatusNotes notes{};
        EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr, &notes),
                  OrimStatusOutcome::Searched);
        EXPECT_EQ(notes.copiesNotListed, 10);
        EXPECT_EQ(decision_of(*config), (Decision{1, 1, FOUND_PATH_MAX - 1, -1}));
        OrimStatusVerdict verdict = orim_status_verdict(config.get(), STACK_VERSION, &notes);
        EXPECT_EQ(verdict.kind, OrimVerdictKind::Error);
        // This verdict words the unlisted copies as "10 not listed".
        EXPECT_EQ(std::string(verdict.text), "Orim 7.0.1 package manager install found. 10 not "
                                             "listed.");
    });
}

// A wait that finds the child leading its own process group, then takes a
// Ctrl+C as the terminal would deliver it to the installer, and waits.
bool gChildLedItsGroup = false;

int wait_through_ctrl_c(pid_t child)
{
    // Records whether the search child leads its own process group before the installer receives
    // SIGINT.
    gChildLedItsGroup = getpgid(child) == child;
    // SIGINT is sent to the test process itself, the way the terminal would deliver Ctrl+C to the
    // installer while the search runs.
    raise(SIGINT);
    int status = 0;
    // child_result_from_wait_status turns the status into the result the check expects; a failed
    // waitpid gives -1.
    return waitpid(child, &status, 0) == child ? child_result_from_wait_status(status) : -1;
}

TEST(CheckOrimInstallStatus, CtrlCDuringTheSearchForgetsWhatItFound)
{
    scratch::Folder target;
    orim_tree::make_folders(target.path(), {"orim/core-7.0.1"});
    auto config = record_for(target.path());
    OrimStatusNotes notes{};
    // A non-zero count must come back as 0: an interrupted search leaves no copies unlisted.
    notes.copiesNotListed = 3;
    gChildLedItsGroup = false;
    // The test itself lives on: the check holds the key while it runs.
    EXPECT_EQ(
        check_orim_install_status(config.get(), STACK_VERSION, 0, wait_through_ctrl_c, &notes),
        OrimStatusOutcome::Interrupted);
    EXPECT_TRUE(gChildLedItsGroup);
    EXPECT_TRUE(notes.interrupted);
    EXPECT_EQ(notes.copiesNotListed, 0);
    // Every decision field returns to "nothing found" and the stale values from record_for are
    // gone.
    EXPECT_EQ(decision_of(*config), (Decision{0, 0, -1, -1}));
    EXPECT_EQ(config->foundPathCount, 0);
    // Before the stack goes off (the session log, an unattended run) the record
    // still reads "nothing found": the verdict must not call the path valid.
    OrimStatusVerdict stillOn = orim_status_verdict(config.get(), STACK_VERSION, &notes);
    // The notes make the verdict a warning about the interruption instead of the green "Install
    // Path valid".
    EXPECT_EQ(stillOn.kind, OrimVerdictKind::Warning);
    EXPECT_EQ(std::string(stillOn.text), "Orim 7.0.1: search interrupted.");
    // The screen switches the stack off; the verdict says why.
    config->installOrim = 0;
    OrimStatusVerdict verdict = orim_status_verdict(config.get(), STACK_VERSION, &notes);
    EXPECT_EQ(verdict.kind, OrimVerdictKind::Warning);
    EXPECT_EQ(std::string(verdict.text), "Orim 7.0.1: search interrupted; Install Orim is off.");
    // The installer's own handling is back: a later check is not interrupted.
    struct sigaction now = {};
    // After the check, SIGINT is back at the default action, so the check's own handling does not
    // outlast it.
    ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(CheckOrimInstallStatus, AMissingFindIsNamedInTheVerdict)
{
    scratch::Folder target;
    orim_tree::make_folders(target.path(), {"orim/core-7.0.1"});
    scratch::Folder empty;
    const char *saved = getenv("PATH");
    std::string savedPath = saved != nullptr ? saved : "";
    // PATH names only an empty folder, so no find program can be run. The old PATH is put back
    // right after the call, before any expectation can fail.
    setenv("PATH", empty.path().c_str(), 1);
    auto config = record_for(target.path());
    OrimStatusNotes notes{};
    OrimStatusOutcome outcome =
        check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr, &notes);
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(outcome, OrimStatusOutcome::SearchFailed);
    // notes.searchResult says why the search failed, and the verdict names the missing find.
    EXPECT_EQ(notes.searchResult, ORIM_SEARCH_NO_FIND);
    OrimStatusVerdict verdict = orim_status_verdict(config.get(), STACK_VERSION, &notes);
    EXPECT_EQ(verdict.kind, OrimVerdictKind::Error);
    EXPECT_EQ(std::string(verdict.text), "Orim 7.0.1: cannot search, no find program on PATH.");
}

TEST(OrimTargetProblem, TellsWhatStandsAtThePath)
{
    scratch::Folder root;
    orim_tree::make_folders(root.path(), {"folder"});
    root.write("file", "not a folder");
    ASSERT_EQ(symlink(root.at("folder").c_str(), root.at("link").c_str()), 0);
    ASSERT_EQ(symlink(root.at("file").c_str(), root.at("file-link").c_str()), 0);
    const struct {
        std::string path;
        OrimTargetProblem problem;
    } cases[] = {
        {root.at("folder"), OrimTargetProblem::None},
        {root.at("link"), OrimTargetProblem::None},
        {root.at("file"), OrimTargetProblem::NotAFolder},
        {root.at("file-link"), OrimTargetProblem::NotAFolder},
        {"/dev/null", OrimTargetProblem::NotAFolder},
        {root.at("missing"), OrimTargetProblem::Missing},
        {root.path() + "/a;b", OrimTargetProblem::Characters},
        {"", OrimTargetProblem::Characters},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(orim_target_problem(c.path.c_str()), c.problem);
    }
}

TEST(OrimStatusVerdict, SaysWhyATargetIsRefusedAndHowASearchFailed)
{
    const struct {
        const char *name;
        int targetPathValid;
        int installStatus;
        OrimStatusNotes notes;
        ExpectedVerdict verdict;
    } cases[] = {
        {"a file as target",
         0,
         0,
         {OrimTargetProblem::NotAFolder, 0, 0, false, false},
         {OrimVerdictKind::Error, PAIR_RED, "Orim Install Path Invalid: it is not a folder."}},
        {"a missing target", 0, 0, {OrimTargetProblem::Missing, 0, 0, false, false}, PATH_INVALID},
        {"errors in the log",
         1,
         ORIM_INSTALL_STATUS_SEARCH_FAILED,
         {OrimTargetProblem::None, 0, ORIM_SEARCH_CHILD_FAILED, false, true},
         {OrimVerdictKind::Error, PAIR_RED,
          "Orim 7.0.1: search failed, see logs/orim-search-errors.log"}},
        {"copies not listed beside a valid path",
         1,
         0,
         {OrimTargetProblem::None, 3, 0, false, false},
         {OrimVerdictKind::Normal, PAIR_GREEN,
          "Orim 7.0.1: Install Path valid. 3 copies not listed."}},
        {"an interruption while the stack is on never reads as a found or valid target",
         1,
         2,
         {OrimTargetProblem::None, 0, 0, true, false},
         {OrimVerdictKind::Warning, PAIR_YELLOW, "Orim 7.0.1: search interrupted."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto config = std::make_unique<OrimConfig>();
        config->installOrim = 1;
        config->targetPathValid = static_cast<uint8_t>(c.targetPathValid);
        config->installStatus = c.installStatus;
        OrimStatusVerdict verdict = orim_status_verdict(config.get(), STACK_VERSION, &c.notes);
        EXPECT_EQ(verdict.kind, c.verdict.kind);
        EXPECT_EQ(verdict.colourPair, c.verdict.colourPair);
        EXPECT_EQ(std::string(verdict.text), c.verdict.text);
    }
}

TEST(OrimStatusVerdict, EveryTextWithItsPrefixEndsBeforeTheVersionTag)
{
    const char *prefixes[] = {"", "ERROR: ", "WARNING: "};
    // The statuses 0, 1, 2 and search-failed are crossed with unlisted counts up to three digits,
    // so the longest text of each kind is measured.
    for (int status : {0, 1, 2, int{ORIM_INSTALL_STATUS_SEARCH_FAILED}}) {
        for (int notListed : {0, 9, 99, 999}) {
            auto config = std::make_unique<OrimConfig>();
            config->installOrim = 1;
            config->targetPathValid = 1;
            config->installStatus = status;
            OrimStatusNotes notes{OrimTargetProblem::None, notListed, ORIM_SEARCH_NO_FIND, false,
                                  false};
            OrimStatusVerdict verdict = orim_status_verdict(config.get(), STACK_VERSION, &notes);
            // The prefix matches the verdict's kind: "ERROR: " for errors, "WARNING: " for
            // warnings, none otherwise.
            const char *prefix = prefixes[verdict.kind == OrimVerdictKind::Error     ? 1
                                          : verdict.kind == OrimVerdictKind::Warning ? 2
                                                                                     : 0];
            SCOPED_TRACE(verdict.text);
            // Prefix and text together must end at least two columns before VERSION_TAG_COL.
            EXPECT_LE(strlen(prefix) + strlen(verdict.text), size_t{VERSION_TAG_COL - 2});
            // The count of unlisted copies must show in the text, except after a failed search.
            if (notListed > 0 && status != ORIM_INSTALL_STATUS_SEARCH_FAILED) {
                EXPECT_NE(strstr(verdict.text, std::to_string(notListed).c_str()), nullptr);
            }
        }
    }
}

TEST(ListingMentionsVersion, FindsTheVersionFollowedByAnythingButADigit)
{
    const struct {
        const char *listing;
        bool mentioned;
    } cases[] = {
        {"ii  orim-core  7.0.1-1  amd64", true},
        {"ii  orim-core  7.0.1.70001-1  amd64", true},
        {"orim-core-7.0.1.70001-1.x86_64", true},
        {"orim-core7.0.1", true},
        {"ii  orim-core  7.0.10-1  amd64", false},
        {"ii  orim-core  17.0.1-1  amd64", false},
        {"ii  orim-core  6.7.0.1-1  amd64", false},
        {"ii  orim-core  7.0.2-1  amd64", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.listing);
        EXPECT_EQ(listing_mentions_version(c.listing, "7.0.1"), c.mentioned);
    }
}

} // namespace
