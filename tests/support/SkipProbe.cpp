// A test program for the check that skips reach ctest as skips (SkipReportingTest): what
// its tests do is chosen by VASTEL_SKIP_PROBE.
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
bool asked(const char *what)
{
    return qEnvironmentVariable("VASTEL_SKIP_PROBE").split(u',').contains(QLatin1String(what));
}
} // namespace

TEST(SkipProbe, Passes)
{
    EXPECT_TRUE(true);
}

TEST(SkipProbe, LeavesItselfToAScript)
{
    VASTEL_LEAVE_TO("tests/e2e/some_script.sh");
}

TEST(SkipProbe, SkipsWhenAsked)
{
    if (asked("skip"))
        GTEST_SKIP() << "a tool is missing";
}

TEST(SkipProbe, FailsWhenAsked)
{
    EXPECT_FALSE(asked("fail"));
}
