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

TEST(TerminationSignals, OnlyOneWatcherTakesTheSignals)
{
    TerminationSignals first;
    TerminationSignals second;
    EXPECT_TRUE(first.isInstalled());
    EXPECT_FALSE(second.isInstalled());
}
