#include "PlatformTestSupport.h"
#include "views/ShownTimes.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A shown widget whose times turn every `turnMs`, counting its redraws.
struct TimesFixture {
    explicit TimesFixture(qint64 turnMs)
        : turn(turnMs)
    {
        widget.resize(80, 40);
    }
    QWidget widget;
    qint64 turn;
    int refreshes = 0;
    ShownTimes times{widget, [this] { ++refreshes; }, [this](const QDateTime &) { return turn; }};
};

TEST(ShownTimesTest, TimesTurnWhileShownRestWhileHiddenAndAreReadAfreshWhenShownAgain)
{
    TimesFixture f(80);
    EXPECT_FALSE(f.times.waiting());
    f.widget.show();
    // Shown: read at once, then at each turn.
    EXPECT_EQ(f.refreshes, 1);
    ASSERT_TRUE(waitUntil([&] { return f.refreshes >= 3; }, 3000));

    f.widget.hide();
    const int hidden = f.refreshes;
    EXPECT_FALSE(f.times.waiting());
    QTest::qWait(300);
    EXPECT_EQ(f.refreshes, hidden);

    f.widget.show();
    EXPECT_EQ(f.refreshes, hidden + 1);
    EXPECT_TRUE(f.times.waiting());
}

TEST(ShownTimesTest, ANearerTurnAfterAChangeIsTakenAndNoTurnWaitsLongerThanTheLongestWait)
{
    // A turn an hour away, then a card that turns at once.
    TimesFixture f(3'600'000);
    f.widget.show();
    const int shown = f.refreshes;
    QTest::qWait(200);
    EXPECT_EQ(f.refreshes, shown);
    f.turn = 30;
    f.times.timesChanged();
    EXPECT_TRUE(waitUntil([&] { return f.refreshes > shown; }, 2000));

    // No nearer turn than the longest wait: the clock is looked at all the same.
    f.turn = 3'600'000;
    f.times.setLongestWait(40);
    f.times.timesChanged();
    const int looked = f.refreshes;
    EXPECT_TRUE(waitUntil([&] { return f.refreshes >= looked + 2; }, 2000));
}

} // namespace
