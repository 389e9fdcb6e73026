// Package and driver checks against stand-in package tools on PATH, and the
// /usr/src probe inside a private mount namespace.
#include "child_process.h"
#include "scratch.h"
#include "host/package_checks.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{

// Stand-in apt: "list --installed" prints the listing file; anything else is a
// usage error. Stand-in rpm: "-q NAME" succeeds when NAME is a line of the
// installed file.
void write_package_tools(const scratch::Folder &tools, const std::string &apt_listing,
                         const std::string &rpm_installed)
{
    std::string listing = tools.write("apt-listing.txt", apt_listing);
    std::string installed = tools.write("rpm-installed.txt", rpm_installed);
    tools.write("apt",
                "#!/bin/sh\n"
                "[ \"$1 $2\" = 'list --installed' ] || exit 64\n"
                "echo 'WARNING: no stable command line interface.' >&2\n"
                "echo 'Listing...'\n"
                "cat '" +
                    listing + "'\n",
                true);
    tools.write("rpm",
                "#!/bin/sh\n"
                "[ \"$1\" = -q ] || exit 64\n"
                "if grep -qx \"$2\" '" +
                    installed +
                    "'; then echo \"$2-1.0-1.x86_64\"; exit 0; fi\n"
                    "echo \"package $2 is not installed\"\n"
                    "exit 1\n",
                true);
}

struct PackageCase {
    const char *name;
    int family;
    const char *apt_listing;
    const char *rpm_installed;
    int dkms;
    int driver;
};

TEST(PackageChecks, AskTheToolsOfTheHostsFamily)
{
    const char *apt_both = "dkms/stable,now 3.0.10-8+deb12u1 all [installed]\n"
                           "vazire-dkms/now 6.8.5 all [installed,local]\n";
    const PackageCase cases[] = {
        // Each case gives the other family's tool the opposite answer, so asking
        // the wrong tool shows.
        {"debian, both installed", 0, apt_both, "", 1, 1},
        {"debian, only dkms", 0, "dkms/stable,now 3.0.10 all [installed]\n", "dkms\nvazire-dkms\n",
         1, 0},
        // grep matches any line holding the word: the driver package alone
        // counts as dkms too.
        {"debian, only the driver package", 0, "vazire-dkms/now 6.8.5 all [installed,local]\n",
         "dkms\nvazire-dkms\n", 1, 1},
        {"debian, neither", 0, "bash/stable,now 5.2 amd64 [installed]\n", "dkms\nvazire-dkms\n", 0,
         0},
        {"red hat, both installed", 1, "", "dkms\nvazire-dkms\n", 1, 1},
        {"red hat, only dkms", 1, apt_both, "dkms\n", 1, 0},
        {"red hat, only the driver package", 1, apt_both, "vazire-dkms\n", 0, 1},
        {"suse, neither", 2, apt_both, "", 0, 0},
        {"suse, both installed", 2, "", "vazire-dkms\ndkms\n", 1, 1},
    };
    for (const PackageCase &c : cases) {
        SCOPED_TRACE(c.name);
        scratch::Folder tools;
        write_package_tools(tools, c.apt_listing, c.rpm_installed);
        scratch::PathFront front(tools.path());
        EXPECT_EQ(is_dkms_pkg_installed(c.family), c.dkms);
        EXPECT_EQ(is_vazire_dkms_pkg_installed(c.family), c.driver);
    }
}

// Stand-in ls that finds nothing under /usr/src, so the dkms listing decides
// whatever the host holds; stand-in dkms that prints a listing and notes its run.
void write_dkms_tools(const scratch::Folder &tools, const std::string &listing, int status)
{
    tools.write("ls", "#!/bin/sh\nexit 2\n", true);
    std::string text = tools.write("dkms-listing.txt", listing);
    tools.write("dkms",
                "#!/bin/sh\n"
                "[ \"$1\" = status ] || exit 64\n"
                ": > '" +
                    tools.at("dkms-ran") +
                    "'\n"
                    "cat '" +
                    text +
                    "'\n"
                    "exit " +
                    std::to_string(status) + "\n",
                true);
}

struct ListingCase {
    const char *name;
    std::string listing;
    int status;
    size_t size;
    int expected;
    std::string output; // when expected is 0
};

TEST(CheckDkmsStatus, TakesTheListingUpToTheFirstArchitectureField)
{
    std::string long_listing(3000, 'v');
    const ListingCase cases[] = {
        {"cut at the first entry's architecture",
         "vazire/6.8.5, 6.1.0-18-amd64, x86_64: installed\nother/1.0, 6.1.0, x86_64: installed\n",
         0, 1024, 0, "vazire/6.8.5, 6.1.0-18-amd64"},
        {"no architecture field keeps the whole listing", "vazire/6.8.5: added\n", 0, 1024, 0,
         "vazire/6.8.5: added\n"},
        {"small buffer holds size - 1 characters",
         "vazire/6.8.5, 6.1.0-18-amd64, x86_64: installed\n", 0, 16, 0, "vazire/6.8.5, 6"},
        {"listing longer than one read chunk", long_listing + ", x86_64: installed\n", 0, 4096, 0,
         long_listing},
        {"empty listing", "", 0, 1024, -1, ""},
        {"dkms fails", "Error! Could not locate dkms.conf\n", 1, 1024, -1, ""},
    };
    for (const ListingCase &c : cases) {
        SCOPED_TRACE(c.name);
        scratch::Folder tools;
        write_dkms_tools(tools, c.listing, c.status);
        scratch::PathFront front(tools.path());
        std::string output(c.size, '#');
        EXPECT_EQ(check_dkms_status(output.data(), c.size), c.expected);
        if (c.expected == 0) {
            EXPECT_STREQ(output.c_str(), c.output.c_str());
        }
        EXPECT_TRUE(scratch::exists(tools.at("dkms-ran")));
    }
    char unused[8];
    EXPECT_EQ(check_dkms_status(nullptr, 8), -1);
    EXPECT_EQ(check_dkms_status(unused, 0), -1);
}

// An empty tmpfs over /usr/src, made inside a child's private mount namespace so
// folders can be made there without touching the host.
bool mount_empty_usr_src()
{
    return mount("tmpfs", "/usr/src", "tmpfs", 0, "size=1m") == 0;
}

// Inside that child: makes the folders under /usr/src and runs the probe; gives
// the result, whether dkms ran and the output as "result|dkms|output".
std::string probe_usr_src(const char *const folders[], const scratch::Folder &tools)
{
    for (int i = 0; folders[i] != nullptr; ++i) {
        if (mkdir((std::string("/usr/src/") + folders[i]).c_str(), 0755) != 0)
            return std::string("mkdir failed: ") + strerror(errno);
    }
    char output[1024] = "untouched";
    int result = check_dkms_status(output, sizeof output);
    return std::to_string(result) + "|" + (scratch::exists(tools.at("dkms-ran")) ? "dkms" : "-") +
           "|" + output;
}

TEST(CheckDkmsStatus, NamesTheFirstDriverSourceFolderWithoutAskingDkms)
{
    scratch::Folder tools;
    // Only dkms is a stand-in here: the real ls looks at the private /usr/src.
    std::string text = tools.write("dkms-listing.txt", "vazire/7.0, 6.1.0, x86_64: installed\n");
    tools.write("dkms", "#!/bin/sh\n: > '" + tools.at("dkms-ran") + "'\ncat '" + text + "'\n",
                true);
    scratch::PathFront front(tools.path());

    const char *const with_sources[] = {"vazire-6.8.5", "vazire-7.0", "linux-headers-6.1", nullptr};
    RUN_WITH_PRIVATE_MOUNTS(mount_empty_usr_src, [&] {
        EXPECT_EQ(probe_usr_src(with_sources, tools), "0|-|vazire-6.8.5");
    });

    const char *const without_sources[] = {"linux-headers-6.1", "vazireless", nullptr};
    RUN_WITH_PRIVATE_MOUNTS(mount_empty_usr_src, [&] {
        EXPECT_EQ(probe_usr_src(without_sources, tools), "0|dkms|vazire/7.0, 6.1.0");
    });
}

} // namespace
