// A test that cannot run for want of a program or a privilege skips and says
// why. In CI (CI=true) `make test` has installed every dependency and runs as
// root, so the same want is a fault of the run: the test fails instead, and a
// green run never hides a suite that did not run.
#ifndef ORIM_TESTS_SUPPORT_MISSING_HERE_H
#define ORIM_TESTS_SUPPORT_MISSING_HERE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace missing_here
{

inline bool ci_run()
{
    const char *ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

inline ::testing::TestPartResult::Type outcome()
{
    return ci_run() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

inline const char *lead()
{
    return ci_run() ? "CI=true, so this cannot be skipped: " : "";
}

} // namespace missing_here

// Use as GTEST_SKIP(): SKIP_UNLESS_CI() << "what is missing and what would supply it";
// it returns from the test body.
#define SKIP_UNLESS_CI()                                                                           \
    return ::testing::internal::AssertHelper(::missing_here::outcome(), __FILE__, __LINE__, "") =  \
               ::testing::Message() << ::missing_here::lead()

#endif
