// The status check's decisions: which found copy is this stack's version, whether
// the package manager owns it, what the record says afterwards and the verdict
// the screen shows. Package-manager copies live under /opt, so those cases run in
// a private mount namespace with a tmpfs there and stand-in package tools on PATH.
#include "child_process.h"
#include "orim_tree.h"
#include "package_tools.h"
#include "scratch.h"

#include "host/orim_status.h"
#include "toolkit/screen_layout.h"

#include "common/bounded_copy.h"

#include <sys/mount.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Paths = std::vector<std::string>;

const char *const STACK_VERSION = "7.0.1";
const char *const APT_CORE_7_0_0 = "orim-core7.0.0 7.0.0-1\n";

std::unique_ptr<OrimConfig> record_for(const std::string &target)
{
    auto config = std::make_unique<OrimConfig>();
    orim::copy_text(config->targetPath, target.c_str());
    config->targetPathValid = 1;
    config->installOrim = 1;
    // Left from an earlier check: every check starts again from nothing found.
    config->installFound = 1;
    config->installStatus = 2;
    config->pkgInstallIndex = 4;
    config->runfileInstallIndex = 3;
    return config;
}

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

TEST(CheckOrimInstallStatus, ARunfileCopyUnderACustomTargetIsAWarning)
{
    scratch::Folder scratchRoot;
    std::string target = scratchRoot.at("my stack");
    orim_tree::make_folders(target, {"orim/core-7.0.0"});
    auto config = record_for(target);
    EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
              OrimStatusOutcome::Searched);
    EXPECT_EQ(decision_of(*config), (Decision{1, 2, -1, 0}));
    EXPECT_EQ(found_of(*config), Paths{target + "/orim/core-7.0.0"});
    EXPECT_TRUE(orim_uninstall_selectable(config.get()));
    expect_verdict(*config, RUNFILE_COPY);
}

TEST(CheckOrimInstallStatus, AnotherVersionOnlyLeavesThePathValid)
{
    scratch::Folder target;
    orim_tree::make_folders(target.path(), {"orim/core-6.4.0"});
    auto config = record_for(target.path());
    EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
              OrimStatusOutcome::Searched);
    EXPECT_EQ(decision_of(*config), (Decision{0, 0, -1, -1}));
    EXPECT_EQ(found_of(*config), Paths{target.at("orim/core-6.4.0")});
    EXPECT_FALSE(orim_uninstall_selectable(config.get()));
    expect_verdict(*config, PATH_VALID);
}

TEST(CheckOrimInstallStatus, AFailedSearchIsAnErrorNeverAValidPath)
{
    scratch::Folder target;
    orim_tree::make_folders(target.path(), {"orim/core-7.0.1"});
    scratch::Folder tools;
    // A find that dies before it has looked at anything.
    tools.write("find", "#!/bin/sh\nkill -KILL $$\n", true);
    scratch::PathFront front(tools.path());
    auto config = record_for(target.path());
    EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
              OrimStatusOutcome::SearchFailed);
    EXPECT_EQ(decision_of(*config), (Decision{0, ORIM_INSTALL_STATUS_SEARCH_FAILED, -1, -1}));
    EXPECT_EQ(config->foundPathCount, 0);
    EXPECT_FALSE(orim_uninstall_selectable(config.get()));
    expect_verdict(*config, {OrimVerdictKind::Error, PAIR_RED,
                             "Orim 7.0.1: search for installed copies failed."});
}

TEST(CheckOrimInstallStatus, NeitherVersion17NorAFolderNamed70OldIsVersion70)
{
    scratch::Folder target;
    orim_tree::make_folders(target.path(), {"a/orim/core-17.0.0", "7.0-old/orim/core-6.4.0"});
    auto config = record_for(target.path());
    EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
              OrimStatusOutcome::Searched);
    EXPECT_EQ(decision_of(*config), (Decision{0, 0, -1, -1}));
    EXPECT_EQ(config->foundPathCount, 2);
    expect_verdict(*config, PATH_VALID);
}

TEST(CheckOrimInstallStatus, TheOldestSameVersionCopyIsTheOneMarked)
{
    scratch::Folder target;
    orim_tree::make_folders(target.path(),
                            {"c/orim/core-7.0.5", "b/orim/core-7.0.0", "a/orim/core-6.4.0"});
    auto config = record_for(target.path());
    EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
              OrimStatusOutcome::Searched);
    EXPECT_EQ(decision_of(*config), (Decision{1, 2, -1, 1}));
    EXPECT_EQ(std::string(config->foundPaths[1]), target.at("b/orim/core-7.0.0"));
}

TEST(CheckOrimInstallStatus, NothingFoundIsAFailedSearchWithThePathValid)
{
    scratch::Folder target;
    auto config = record_for(target.path());
    EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
              OrimStatusOutcome::NoCopies);
    EXPECT_EQ(decision_of(*config), (Decision{0, 0, -1, -1}));
    EXPECT_EQ(config->foundPathCount, 0);
    expect_verdict(*config, PATH_VALID);
}

TEST(CheckOrimInstallStatus, AnInvalidPathChangesNothing)
{
    scratch::Folder target;
    orim_tree::make_folders(target.path(), {"orim/core-7.0.0"});
    auto config = record_for(target.path());
    config->targetPathValid = 0;
    orim::copy_text(config->foundPaths[0], "/old/orim/core-6.0.0");
    config->foundPathCount = 1;
    EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
              OrimStatusOutcome::NotChecked);
    EXPECT_EQ(decision_of(*config), (Decision{1, 2, 4, 3}));
    EXPECT_EQ(found_of(*config), Paths{"/old/orim/core-6.0.0"});
    expect_verdict(*config, PATH_INVALID);
}

// A tmpfs over /opt holding `folders`, in the child's own mount namespace.
std::function<bool()> opt_holding(std::initializer_list<std::string> folders)
{
    std::vector<std::string> list(folders);
    return [list] {
        if (mount("orim-opt", "/opt", "tmpfs", 0, nullptr) != 0)
            return false;
        for (const std::string &folder : list)
            orim_tree::make_folders("/opt", {folder});
        return true;
    };
}

TEST(CheckOrimInstallStatus, APackageManagerCopyUnderOptBlocksTheInstall)
{
    scratch::Folder tools;
    package_tools::write(tools, APT_CORE_7_0_0, "");
    scratch::PathFront front(tools.path());
    RUN_WITH_PRIVATE_MOUNTS(opt_holding({"orim/core-7.0.0"}), [] {
        for (const char *target : {"/opt", "/"}) {
            SCOPED_TRACE(target);
            auto config = record_for(target);
            EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
                      OrimStatusOutcome::Searched);
            EXPECT_EQ(decision_of(*config), (Decision{1, 1, 0, -1}));
            EXPECT_EQ(found_of(*config), Paths{"/opt/orim/core-7.0.0"});
            EXPECT_FALSE(orim_uninstall_selectable(config.get()));
            expect_verdict(*config, PACKAGE_COPY);
        }
    });
}

TEST(CheckOrimInstallStatus, APackageManagerCopyBesideAnOlderRunfileCopy)
{
    scratch::Folder tools;
    package_tools::write(tools, APT_CORE_7_0_0, "");
    scratch::PathFront front(tools.path());
    RUN_WITH_PRIVATE_MOUNTS(opt_holding({"orim/core-7.0.0", "orim-6.4.0/orim/core-6.4.0"}), [] {
        auto config = record_for("/opt");
        EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
                  OrimStatusOutcome::Searched);
        EXPECT_EQ(decision_of(*config), (Decision{1, 1, 1, -1}));
        EXPECT_EQ(found_of(*config),
                  (Paths{"/opt/orim-6.4.0/orim/core-6.4.0", "/opt/orim/core-7.0.0"}));
        EXPECT_TRUE(orim_uninstall_selectable(config.get()));
        expect_verdict(*config, PACKAGE_COPY);
    });
}

TEST(CheckOrimInstallStatus, ACopyUnderOptThePackageToolsDoNotListIsARunfileCopy)
{
    scratch::Folder tools;
    package_tools::write(tools, "orim-core6.4.0 6.4.0-1\n", "");
    scratch::PathFront front(tools.path());
    RUN_WITH_PRIVATE_MOUNTS(opt_holding({"orim/core-7.0.0"}), [] {
        auto config = record_for("/opt");
        EXPECT_EQ(check_orim_install_status(config.get(), STACK_VERSION, 0, nullptr),
                  OrimStatusOutcome::Searched);
        EXPECT_EQ(decision_of(*config), (Decision{1, 2, -1, 0}));
        expect_verdict(*config, RUNFILE_COPY);
    });
}

} // namespace
