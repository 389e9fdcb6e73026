// The core package as the package tools report it, with stand-in dpkg and rpm on
// PATH. Each case gives the other family's tool the opposite answer, so asking the
// wrong tool shows.
#include "package_tools.h"
#include "scratch.h"

#include "host/orim_discovery.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char *const DEB_WITH_CORE = "bash 5.2.15-2\norim-core7.0.0 7.0.0-1\n";
const char *const DEB_WITHOUT_CORE = "bash 5.2.15-2\norim-runtime 7.0.0-1\n";
const char *const RPM_WITH_CORE = "bash-5.2.15-3.x86_64\norim-core-7.0.0-1.x86_64\n";
const char *const RPM_WITHOUT_CORE = "bash-5.2.15-3.x86_64\norim-runtime-7.0.0-1.x86_64\n";

TEST(GetOrimCorePkg, KeepsWhatTheHostsFamilyToolPrinted)
{
    const struct {
        const char *name;
        int family;
        const char *deb;
        const char *rpm;
        int result;
        const char *output;
    } cases[] = {
        {"debian, installed", 0, DEB_WITH_CORE, RPM_WITHOUT_CORE, 0,
         "ii  orim-core7.0.0  7.0.0-1  amd64  package\n"},
        // dpkg -l itself ran; grep found nothing, and its status is the one that counts.
        {"debian, not installed", 0, DEB_WITHOUT_CORE, RPM_WITH_CORE, -1, ""},
        {"red hat, installed", 1, DEB_WITHOUT_CORE, RPM_WITH_CORE, 0, "orim-core-7.0.0-1.x86_64\n"},
        // rpm prints a line, but its failed status makes it no answer.
        {"suse, not installed", 2, DEB_WITH_CORE, RPM_WITHOUT_CORE, -1,
         "package orim-core is not installed\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scratch::Folder tools;
        package_tools::write(tools, c.deb, c.rpm);
        scratch::PathFront front(tools.path());
        char output[ORIM_PACKAGE_LISTING_LENGTH] = "stale";
        EXPECT_EQ(get_orim_core_pkg(c.family, output, sizeof(output)), c.result);
        EXPECT_EQ(std::string(output), c.output);
    }
}

TEST(GetOrimCorePkg, CutsTheListingToTheBuffer)
{
    scratch::Folder tools;
    package_tools::write(tools, "", "orim-core-7.0.0-1.x86_64\n");
    scratch::PathFront front(tools.path());
    char output[10];
    EXPECT_EQ(get_orim_core_pkg(1, output, sizeof(output)), 0);
    EXPECT_STREQ(output, "orim-core");
    EXPECT_EQ(get_orim_core_pkg(1, nullptr, 10), -1);
}

TEST(IsOrimPkgInstalled, AsksForTheCorePackageByName)
{
    const struct {
        const char *name;
        int family;
        const char *deb;
        const char *rpm;
        int result;
    } cases[] = {
        {"debian, installed", 0, "orim-core 7.0.0-1\n", RPM_WITHOUT_CORE, 1},
        {"debian, only versioned names", 0, DEB_WITH_CORE, RPM_WITH_CORE, 0},
        {"red hat, installed", 1, DEB_WITHOUT_CORE, RPM_WITH_CORE, 1},
        {"red hat, not installed", 1, "orim-core 7.0.0-1\n", RPM_WITHOUT_CORE, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scratch::Folder tools;
        package_tools::write(tools, c.deb, c.rpm);
        scratch::PathFront front(tools.path());
        EXPECT_EQ(is_orim_pkg_installed(c.family), c.result);
    }
}

} // namespace
