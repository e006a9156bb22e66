#include "platform/TerminationSignals.h"

#include <csignal>

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"

namespace {

bool hasDefaultAction(int signalNumber)
{
    struct sigaction current = {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

} // namespace

TEST(TerminationSignals, EachSignalArrivesOnTheEventLoopOnceThenActsAsUsualAgain)
{
    for (int signalNumber : TerminationSignals::handledSignals()) {
        TerminationSignals watcher;
        ASSERT_TRUE(watcher.isInstalled());
        EXPECT_FALSE(hasDefaultAction(signalNumber));
        QList<int> received;
        QObject::connect(&watcher, &TerminationSignals::received, [&received](int number) { received.append(number); });

        ASSERT_EQ(::raise(signalNumber), 0);
        // Nothing happens inside the handler itself; the event loop delivers it.
        EXPECT_TRUE(received.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 2000)) << signalNumber;
        EXPECT_EQ(received, QList<int>{signalNumber});
        // A second signal would now end the program the usual way.
        for (int other : TerminationSignals::handledSignals())
            EXPECT_TRUE(hasDefaultAction(other)) << other;
    }
}

// The first signal only asks the event loop to quit; a main thread busy elsewhere never
// reads it. The second must still end the program at once, whichever signal it is.
TEST(TerminationSignalsDeathTest, ASecondSignalEndsAProgramWhoseMainThreadIsBusy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        int first;
        int second;
    } cases[] = {{SIGTERM, SIGTERM}, {SIGTERM, SIGINT}, {SIGINT, SIGINT}, {SIGHUP, SIGTERM}};
    for (const auto &c : cases) {
        EXPECT_EXIT(
            {
                TerminationSignals watcher;
                if (!watcher.isInstalled())
                    ::_exit(3);
                ::raise(c.first);
                // Still here: the first signal waits for the event loop, which never runs.
                ::raise(c.second);
                ::_exit(0);
            },
            ::testing::KilledBySignal(c.second), "")
            << c.first << " then " << c.second;
    }
}

TEST(TerminationSignals, OnlyOneWatcherTakesTheSignals)
{
    TerminationSignals first;
    TerminationSignals second;
    EXPECT_TRUE(first.isInstalled());
    EXPECT_FALSE(second.isInstalled());
}

// A session that ends while the program is still starting (before it has an event loop
// or a watcher) must end it in order, not by the signal's default action.
TEST(TerminationSignals, ASignalCaughtBeforeTheWatcherIsReadOnceTheLoopRuns)
{
    ASSERT_TRUE(TerminationSignals::catchFromNow());
    EXPECT_FALSE(TerminationSignals::hasArrived());
    EXPECT_FALSE(hasDefaultAction(SIGTERM));
    ASSERT_EQ(::raise(SIGTERM), 0);
    // Still here, and the program can tell.
    EXPECT_TRUE(TerminationSignals::hasArrived());

    TerminationSignals watcher;
    ASSERT_TRUE(watcher.isInstalled());
    QList<int> received;
    QObject::connect(&watcher, &TerminationSignals::received, [&received](int number) { received.append(number); });
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 2000));
    EXPECT_EQ(received, QList<int>{SIGTERM});
    EXPECT_TRUE(hasDefaultAction(SIGTERM));
}

TEST(TerminationSignals, CatchingEarlyTwiceKeepsOneWatcher)
{
    ASSERT_TRUE(TerminationSignals::catchFromNow());
    ASSERT_TRUE(TerminationSignals::catchFromNow());
    {
        TerminationSignals first;
        TerminationSignals second;
        EXPECT_TRUE(first.isInstalled());
        EXPECT_FALSE(second.isInstalled());
    }
    // The watcher's end put the usual actions back and a later watcher starts afresh.
    EXPECT_TRUE(hasDefaultAction(SIGTERM));
    EXPECT_FALSE(TerminationSignals::hasArrived());
    TerminationSignals later;
    EXPECT_TRUE(later.isInstalled());
}
