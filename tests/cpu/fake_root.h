// Runs test code in a forked child inside a private mount namespace where
// tmpfs covers /sys/class and /dev, so the fixed paths of the CPU monitor
// ("/sys/class/hwmon", "/dev/cpu", "/dev/hsmp") hold only what a test puts
// there. Nothing the child mounts or writes reaches the host.
#ifndef KAVSMI_TESTS_CPU_FAKE_ROOT_H
#define KAVSMI_TESTS_CPU_FAKE_ROOT_H

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fake_root
{

enum class Outcome { passed, failed, unavailable };

constexpr int unavailable_status = 77;

// Only failures that mean "namespaces are not allowed here" turn into a skip;
// anything else is a broken test environment and should fail loudly.
inline bool not_allowed(int error)
{
    return error == EPERM || error == EACCES || error == EINVAL || error == ENOSYS;
}

inline bool enter()
{
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    if (mount("fake-sysclass", "/sys/class", "tmpfs", 0, "mode=0755") != 0)
        return false;
    if (mount("fake-dev", "/dev", "tmpfs", 0, "mode=0755") != 0)
        return false;
    return mkdir("/sys/class/hwmon", 0755) == 0 && mkdir("/dev/cpu", 0755) == 0;
}

// Forks; the child enters the fake root, runs `body` with gtest's ordinary
// assertions and ends with 0 when none failed. The child's messages appear in
// the test output as usual.
inline Outcome run(const std::function<void()> &body)
{
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child < 0)
        return Outcome::failed;
    if (child == 0) {
        if (!enter())
            _exit(not_allowed(errno) ? unavailable_status : 2);
        body();
        fflush(stdout);
        fflush(stderr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return Outcome::failed;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == unavailable_status)
        return Outcome::unavailable;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::passed : Outcome::failed;
}

// Ends the child as "not available here": the whole test is skipped.
[[noreturn]] inline void skip_child()
{
    fflush(stdout);
    fflush(stderr);
    _exit(unavailable_status);
}

inline bool write_text(const std::string &path, const std::string &text)
{
    FILE *stream = fopen(path.c_str(), "w");
    if (stream == nullptr)
        return false;
    bool written = fwrite(text.data(), 1, text.size(), stream) == text.size();
    return fclose(stream) == 0 && written;
}

// A sparse file standing in for an MSR device: the register's 8 bytes at
// its address, holes elsewhere.
inline bool write_register(const std::string &path, uint64_t reg, uint64_t value)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return false;
    bool written = pwrite(fd, &value, sizeof value, static_cast<off_t>(reg)) == sizeof value;
    return close(fd) == 0 && written;
}

inline bool make_dir(const std::string &path)
{
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// A device node whose open fails with ENODEV: a minor of the always-present
// misc major that no driver registers. False when this host does not give
// ENODEV for it (device rules of a container, for example).
inline bool make_absent_device(const std::string &path)
{
    if (mknod(path.c_str(), S_IFCHR | 0644, makedev(10, 255)) != 0)
        return false;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    return errno == ENODEV;
}

} // namespace fake_root

// Runs the block in the fake root; skips when namespaces are not allowed.
#define RUN_IN_FAKE_ROOT(...)                                                                      \
    do {                                                                                           \
        ::fake_root::Outcome outcome_ = ::fake_root::run(__VA_ARGS__);                             \
        if (outcome_ == ::fake_root::Outcome::unavailable)                                         \
            GTEST_SKIP() << "private mount namespaces are not allowed here";                       \
        EXPECT_EQ(outcome_, ::fake_root::Outcome::passed) << "see the child's messages above";     \
    } while (0)

#endif
