// The carveout entry points on a host without the D-Bus library. The library is
// hidden in a child's private mount namespace; this program must not link it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "scratch.h"

#include "kavsmi/kavsmi_carveout.h"

namespace
{

constexpr const char *kLibrary = "libdbus-1.so.3";

bool IsLoaded()
{
    return dlopen(kLibrary, RTLD_LAZY | RTLD_NOLOAD) != nullptr;
}

// Every file the loader could open for the library's name, resolved to the real file.
std::vector<std::string> LibraryFiles()
{
    std::vector<std::string> dirs = {"/lib/x86_64-linux-gnu",
                                     "/usr/lib/x86_64-linux-gnu",
                                     "/lib64",
                                     "/usr/lib64",
                                     "/lib",
                                     "/usr/lib",
                                     "/usr/local/lib"};
    if (const char *extra = std::getenv("LD_LIBRARY_PATH")) {
        std::string list = extra;
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start)
                dirs.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    std::vector<std::string> files;
    for (const std::string &dir : dirs) {
        std::string candidate = dir + "/" + kLibrary;
        char resolved[PATH_MAX];
        if (realpath(candidate.c_str(), resolved) == nullptr)
            continue;
        bool known = false;
        for (const std::string &file : files)
            known = known || file == resolved;
        if (!known)
            files.push_back(resolved);
    }
    return files;
}

// In a child with its own mounts: the library's files are covered by an empty
// file, then uncovered again.
void CheckHiddenLibrary(const std::string &empty_file)
{
    // On a host without the library there is nothing to hide: the situation
    // the case builds is already there, and the checks below still hold.
    std::vector<std::string> files = LibraryFiles();
    for (const std::string &file : files) {
        ASSERT_EQ(mount(empty_file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr), 0)
            << "hiding " << file << ": " << std::strerror(errno);
    }
    void *hidden = dlopen(kLibrary, RTLD_LAZY);
    ASSERT_EQ(hidden, nullptr) << "the library is still reachable";

    EXPECT_EQ(kav::smi::fwupd_get_carveout_info(nullptr), KAVSMI_STATUS_INVALID_ARGUMENT);
    kavsmi_uma_carveout_info_t info;
    std::memset(&info, 0x42, sizeof info);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_NOT_SUPPORTED) << round;
        EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NOT_SUPPORTED) << round;
    }
    EXPECT_EQ(info.num_options, 0x42424242u) << "the record was touched";

    // The library comes back; the process keeps its first answer. There is no
    // bus here, so the answer alone cannot tell a second load attempt apart:
    // the library must also stay out of the process.
    for (const std::string &file : files) {
        ASSERT_EQ(umount2(file.c_str(), MNT_DETACH), 0)
            << "uncovering " << file << ": " << std::strerror(errno);
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        char magic[4] = {};
        EXPECT_TRUE(fd >= 0 && read(fd, magic, sizeof magic) == 4 && magic[1] == 'E')
            << file << " is still covered";
        if (fd >= 0)
            close(fd);
    }
    EXPECT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NOT_SUPPORTED);
    EXPECT_FALSE(IsLoaded()) << "the library was loaded again after a failed load";
}

TEST(CarveoutWithoutDbus, NullRecordIsInvalidAndLoadsNothing)
{
    // In a child, so nothing an earlier test loaded counts.
    EXPECT_EQ(child_process::run([] {
                  EXPECT_FALSE(IsLoaded()) << "the program itself must not pull it in";
                  EXPECT_EQ(kav::smi::fwupd_get_carveout_info(nullptr),
                            KAVSMI_STATUS_INVALID_ARGUMENT);
                  EXPECT_FALSE(IsLoaded());
              }),
              child_process::Outcome::passed)
        << "see the child's messages above";
}

TEST(CarveoutWithoutDbus, BothEntryPointsStayNotSupported)
{
    scratch::Folder folder("kavsmi-empty.");
    std::string empty_file = folder.write("empty", "");
    RUN_WITH_PRIVATE_MOUNTS(nullptr, [&] { CheckHiddenLibrary(empty_file); });
}

} // namespace
