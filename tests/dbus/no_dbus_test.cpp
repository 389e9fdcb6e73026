// The carveout entry points on a host without the D-Bus library. The library is
// hidden in a child's private mount namespace; this program must not link it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kavsmi/kavsmi_carveout.h"

namespace
{

constexpr const char *kLibrary = "libdbus-1.so.3";
constexpr int kSkip = 77;

// Child outcomes, one per step, so a failure names the step that went wrong.
enum ChildResult {
    kPassed = 0,
    kNullNotInvalid = 10,
    kNullLoadedLibrary,
    kGetNotUnsupported,
    kSetNotUnsupported,
    kRecordTouched,
    kUnhideFailed,
    kLibraryStillMissing,
    kGetLaterNotUnsupported,
    kSetLaterNotUnsupported,
    kHideFailed,
};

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

int RunHiddenLibraryChild(const std::string &empty_file)
{
    if (unshare(CLONE_NEWNS) != 0)
        return kSkip;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return kSkip;
    std::vector<std::string> files = LibraryFiles();
    for (const std::string &file : files) {
        if (mount(empty_file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return kHideFailed;
    }

    if (kav::smi::fwupd_get_carveout_info(nullptr) != KAVSMI_STATUS_INVALID_ARGUMENT)
        return kNullNotInvalid;
    kavsmi_uma_carveout_info_t info;
    std::memset(&info, 0x42, sizeof info);
    for (int round = 0; round < 2; ++round) {
        if (kav::smi::fwupd_get_carveout_info(&info) != KAVSMI_STATUS_NOT_SUPPORTED)
            return kGetNotUnsupported;
        if (kav::smi::fwupd_set_carveout(0) != KAVSMI_STATUS_NOT_SUPPORTED)
            return kSetNotUnsupported;
    }
    if (info.num_options != 0x42424242u)
        return kRecordTouched;

    // The library comes back; the process keeps its first answer.
    for (const std::string &file : files) {
        if (umount2(file.c_str(), MNT_DETACH) != 0)
            return kUnhideFailed;
    }
    if (!files.empty() && dlopen(kLibrary, RTLD_LAZY) == nullptr)
        return kLibraryStillMissing;
    if (kav::smi::fwupd_get_carveout_info(&info) != KAVSMI_STATUS_NOT_SUPPORTED)
        return kGetLaterNotUnsupported;
    if (kav::smi::fwupd_set_carveout(0) != KAVSMI_STATUS_NOT_SUPPORTED)
        return kSetLaterNotUnsupported;
    return kPassed;
}

int RunNullRecordChild()
{
    if (IsLoaded())
        return kNullLoadedLibrary; // the program itself must not pull it in
    if (kav::smi::fwupd_get_carveout_info(nullptr) != KAVSMI_STATUS_INVALID_ARGUMENT)
        return kNullNotInvalid;
    return IsLoaded() ? kNullLoadedLibrary : kPassed;
}

// Runs `body` in a forked child, bounded in time; its exit code or -1.
template <typename Body> int InChild(Body body)
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        alarm(30);
        _exit(body());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CarveoutWithoutDbus, NullRecordIsInvalidAndLoadsNothing)
{
    EXPECT_EQ(InChild(RunNullRecordChild), kPassed);
}

TEST(CarveoutWithoutDbus, BothEntryPointsStayNotSupported)
{
    char empty_file[] = "/tmp/kavsmi-empty-XXXXXX";
    int fd = mkstemp(empty_file);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(close(fd), 0);
    int result = InChild([&] { return RunHiddenLibraryChild(empty_file); });
    unlink(empty_file);
    if (result == kSkip)
        GTEST_SKIP() << "private mount namespaces are not allowed here";
    EXPECT_EQ(result, kPassed) << "child step code " << result;
}

} // namespace
