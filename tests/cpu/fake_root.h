// Runs test code in a forked child inside a private mount namespace where
// tmpfs covers /sys/class and /dev, so the fixed paths of the CPU monitor
// ("/sys/class/hwmon", "/dev/cpu", "/dev/hsmp") hold only what a test puts
// there. Nothing the child mounts or writes reaches the host.
#ifndef KAVSMI_TESTS_CPU_FAKE_ROOT_H
#define KAVSMI_TESTS_CPU_FAKE_ROOT_H

#include "child_process.h"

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

using Outcome = child_process::Outcome;
using child_process::skip_child;

// Inside the child's private namespace: empty tmpfs over /sys/class and /dev
// with the folders the monitor looks in.
inline bool mount_fake_root()
{
    if (mount("fake-sysclass", "/sys/class", "tmpfs", 0, "mode=0755") != 0)
        return false;
    if (mount("fake-dev", "/dev", "tmpfs", 0, "mode=0755") != 0)
        return false;
    return mkdir("/sys/class/hwmon", 0755) == 0 && mkdir("/dev/cpu", 0755) == 0;
}

// Forks; the child enters the fake root, runs `body` with gtest's ordinary
// assertions and ends with 0 when none failed.
inline Outcome run(const std::function<void()> &body)
{
    return child_process::run_with_private_mounts(mount_fake_root, body);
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
#define RUN_IN_FAKE_ROOT(...) RUN_WITH_PRIVATE_MOUNTS(::fake_root::mount_fake_root, __VA_ARGS__)

#endif
