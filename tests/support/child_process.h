// Test code run in a forked child: on its own, or inside a private mount
// namespace whose mounts never reach the host. The child uses gtest's ordinary
// assertions; its messages appear in the test output as usual and the parent
// learns the result from the child's exit status.
#ifndef ORIM_TESTS_SUPPORT_CHILD_PROCESS_H
#define ORIM_TESTS_SUPPORT_CHILD_PROCESS_H

#include <gtest/gtest.h>

#include "missing_here.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>

namespace child_process
{

enum class Outcome { passed, failed, unavailable };

constexpr int unavailable_status = 77;
constexpr int setup_failed_status = 2;
// A child that hangs is ended, so the test fails within seconds instead of
// stalling the run until the test driver's own timeout.
constexpr unsigned child_seconds = 30;

// waitpid with a time limit: a child still running after `seconds` is killed,
// reaped and reported as a failure of the current test; the result is then -1.
// A waitpid error (no such child) is returned as waitpid gives it.
inline pid_t wait_bounded(pid_t child, int *status, unsigned seconds = child_seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int ignored = 0;
    if (status == nullptr)
        status = &ignored;
    while (true) {
        pid_t done = waitpid(child, status, WNOHANG);
        if (done != 0 && !(done < 0 && errno == EINTR))
            return done;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        usleep(2000);
    }
    ADD_FAILURE() << "process " << child << " still running after " << seconds << " s: killed";
    kill(child, SIGKILL);
    while (waitpid(child, status, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

// Ends the child as "not available here": the whole test is skipped.
[[noreturn]] inline void skip_child()
{
    fflush(stdout);
    fflush(stderr);
    _exit(unavailable_status);
}

// Failed assertions the current test has recorded so far in this process.
inline int failures_so_far()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return ::testing::Test::HasFailure() ? 1 : 0;
    int failures = 0;
    for (int i = 0; i < test->result()->total_part_count(); ++i) {
        if (test->result()->GetTestPartResult(i).failed())
            ++failures;
    }
    return failures;
}

// Forks; the child runs `body` and ends with 0 when no assertion of its own
// failed (an earlier failure of the test does not count against it). A body
// still running after `seconds` is killed and counts as failed.
inline Outcome run(const std::function<void()> &body, unsigned seconds = child_seconds)
{
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child < 0)
        return Outcome::failed;
    if (child == 0) {
        alarm(seconds + 1); // the parent's limit comes first; this one if it is gone
        int before = failures_so_far();
        body();
        fflush(stdout);
        fflush(stderr);
        _exit(failures_so_far() > before ? 1 : 0);
    }
    int status = 0;
    if (wait_bounded(child, &status, seconds) != child)
        return Outcome::failed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == unavailable_status)
        return Outcome::unavailable;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::passed : Outcome::failed;
}

// Only failures that mean "namespaces are not allowed here" turn into a skip;
// anything else is a broken test environment and should fail loudly.
inline bool not_allowed(int error)
{
    return error == EPERM || error == EACCES || error == EINVAL || error == ENOSYS;
}

// Like run, but the child first enters a private mount namespace (mount events
// stay in it) and makes `mounts` there, which leaves errno set when it fails.
inline Outcome run_with_private_mounts(const std::function<bool()> &mounts,
                                       const std::function<void()> &body)
{
    return run([&] {
        bool entered = unshare(CLONE_NEWNS) == 0 &&
                       mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       (!mounts || mounts());
        if (!entered) {
            if (not_allowed(errno))
                skip_child();
            perror("private mount namespace");
            _exit(setup_failed_status);
        }
        body();
    });
}

} // namespace child_process

// Runs the block in a child with its own mounts; skips (fails in CI) when
// namespaces are not allowed here or the child called skip_child.
#define RUN_WITH_PRIVATE_MOUNTS(mounts, ...)                                                       \
    do {                                                                                           \
        ::child_process::Outcome outcome_ =                                                        \
            ::child_process::run_with_private_mounts(mounts, __VA_ARGS__);                         \
        if (outcome_ == ::child_process::Outcome::unavailable)                                     \
            SKIP_UNLESS_CI() << "a private mount namespace needs CAP_SYS_ADMIN (run as root)";     \
        EXPECT_EQ(outcome_, ::child_process::Outcome::passed) << "see the child's messages above"; \
    } while (0)

#endif
