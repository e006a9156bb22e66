/*
 * Checks how the test switch's text becomes an offset in milliseconds, and what the clock reports
 * while that switch is unset. The first test hands the parser its values directly and needs no
 * environment. The second relies on the variable being empty and stops at once if it is not.
 */
#include "support/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, TheTestSwitchTakesWholeSecondsEitherWayAndNothingElse)
{
    const struct Case {
        const char *value;
        std::optional<qint64> offset;
    } cases[] = {
        {"-7200", -7'200'000},
        {"10800", 10'800'000},
        {" +3600 ", 3'600'000},
        {"0", 0},
        {"3155760000", 3'155'760'000'000}, // a hundred years ahead is the most
        {"-3155760000", -3'155'760'000'000},
        // Ignored: the program then runs on the system's time.
        {"3155760001", std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"2h", std::nullopt},
        {"1.5", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Clock::offsetMSecs(QByteArray(c.value)), c.offset) << c.value;
}

TEST(Clock, WithoutTheSwitchItIsTheSystemsTimeInUtc)
{
    ASSERT_TRUE(qEnvironmentVariableIsEmpty(Clock::offsetVariable));
    // Reading the system's time on both sides of the two calls gives exact bounds, so no tolerance
    // is needed on a slow machine.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QDateTime now = Clock::now();
    const qint64 msecs = Clock::nowMSecs();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    EXPECT_GE(now.toMSecsSinceEpoch(), before);
    EXPECT_LE(now.toMSecsSinceEpoch(), after);
    EXPECT_GE(msecs, before);
    EXPECT_LE(msecs, after);
}

} // namespace
