#include "clips/ClipMarks.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QDateTime t1 = QDateTime::fromString(QStringLiteral("2025-03-01T12:00:00Z"), Qt::ISODate);
const QDateTime t2 = t1.addSecs(60);

// One copy's marks: "p" pinned, "f" favourite, upper case when the mark was set, lower
// case when it was taken away; "@1"/"@2" the time of that decision, none when undated.
struct Mark {
    bool on = false;
    std::optional<QDateTime> at;
};

// The favourite as it is written (ClipMarks::canonical): absent when off and undated.
ClipItem clipWith(Mark pin, Mark favourite)
{
    ClipItem clip;
    clip.pinned = pin.on;
    clip.setPinnedChangedAt(pin.at);
    if (favourite.on || favourite.at)
        clip.setFavorite(favourite.on);
    clip.setFavoriteChangedAt(favourite.at);
    return clip;
}

struct Case {
    const char *name;
    ClipItem here;
    ClipItem other;
    bool pinned;
    bool favourite;
    bool changed;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class LaterDecisionWins : public ::testing::TestWithParam<Case> {};

TEST_P(LaterDecisionWins, EachMarkOnItsOwn)
{
    const Case &c = GetParam();
    ClipItem clip = c.here;
    EXPECT_EQ(ClipMarks::takeLater(clip, c.other), c.changed);
    EXPECT_EQ(clip.pinned, c.pinned);
    EXPECT_EQ(clip.favorite().value_or(false), c.favourite);
    // Taking the same marks again changes nothing.
    EXPECT_FALSE(ClipMarks::takeLater(clip, c.other));
}

const Mark off{};
const Mark on{true, {}};

INSTANTIATE_TEST_SUITE_P(
    ClipMarks, LaterDecisionWins,
    ::testing::Values(
        // Files written before the times were kept: a mark present is raised, as ever.
        Case{"UndatedPinArrives", clipWith(off, off), clipWith(on, off), true, false, true},
        Case{"UndatedAbsenceNeverTakesAMarkAway", clipWith(on, on), clipWith(off, off), true, true, false},
        Case{"AnAbsentFavouriteFlagChangesNothing", clipWith(off, on), clipWith(off, off), false, true, false},
        // One computer pinned, the other starred: both marks stay on both.
        Case{"PinnedHereStarredThere", clipWith({true, t1}, off), clipWith(off, {true, t2}), true, true, true},
        Case{"StarredHerePinnedThere", clipWith(off, {true, t1}), clipWith({true, t2}, off), true, true, true},
        // Taking a mark away is a decision like setting it.
        Case{"ALaterUnpinArrives", clipWith({true, t1}, off), clipWith({false, t2}, off), false, false, true},
        Case{"AnUnpinHereOutlivesAnOlderPinThere", clipWith({false, t2}, off), clipWith({true, t1}, off), false, false,
             false},
        Case{"AnUnpinBeatsAnUndatedPin", clipWith(on, off), clipWith({false, t1}, off), false, false, true},
        Case{"AnUndatedPinLosesToAnUnpin", clipWith({false, t1}, off), clipWith(on, off), false, false, false},
        Case{"ALaterUnstarArrives", clipWith(off, {true, t1}), clipWith(off, {false, t2}), false, false, true},
        Case{"AnUnstarHereOutlivesAnOlderStarThere", clipWith(off, {false, t2}), clipWith(off, {true, t1}), false,
             false, false},
        // Decided at the same moment in two ways: the mark is set, on both computers.
        Case{"EqualTimesSetTheMark", clipWith({false, t1}, off), clipWith({true, t1}, off), true, false, true},
        // The same mark decided again later keeps the later time (checked below).
        Case{"TheSameMarkTakesTheLaterTime", clipWith({true, t1}, off), clipWith({true, t2}, off), true, false, true}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(ClipMarks, TheSameMarkKeepsTheLaterTimeSoThatAnOlderDecisionCannotWinAfterwards)
{
    ClipItem clip = clipWith({true, t1}, off);
    ClipMarks::takeLater(clip, clipWith({true, t2}, off));
    EXPECT_EQ(clip.pinnedChangedAt(), t2);
    // An unpin made between the two pins is older than the second pin.
    EXPECT_FALSE(ClipMarks::takeLater(clip, clipWith({false, t1.addSecs(30)}, off)));
    EXPECT_TRUE(clip.pinned);
}

// However copies meet (in which order, how often), every computer ends with the same
// marks: the rule is a join.
TEST(ClipMarks, CopiesAgreeWhicheverWayTheyMeet)
{
    const QList<ClipItem> states{
        clipWith(off, off),           clipWith(on, off),           clipWith(off, on),
        clipWith({true, t1}, off),    clipWith({false, t1}, on),   clipWith({false, t2}, {true, t1}),
        clipWith({true, t2}, {false, t2}), clipWith({true, t1}, {false, t1}), clipWith(on, {true, t2}),
    };
    // Written alike, not only meaning alike: a file that differs is rewritten.
    const auto marks = [](const ClipItem &c) { return ClipMarks::of(c); };
    for (const ClipItem &a : states) {
        for (const ClipItem &b : states) {
            ClipItem ab = a;
            ClipMarks::takeLater(ab, b);
            ClipItem ba = b;
            ClipMarks::takeLater(ba, a);
            EXPECT_EQ(marks(ab), marks(ba));
            for (const ClipItem &c : states) {
                ClipItem left = ab;
                ClipMarks::takeLater(left, c);
                ClipItem bc = b;
                ClipMarks::takeLater(bc, c);
                ClipItem right = a;
                ClipMarks::takeLater(right, bc);
                EXPECT_EQ(marks(left), marks(right));
            }
        }
    }
}

TEST(ClipMarks, TheUsersOwnDecisionsAreTimed)
{
    ClipItem clip;
    ClipMarks::setPinned(clip, true, t1);
    ClipMarks::setFavorite(clip, false, t2);
    EXPECT_TRUE(clip.pinned);
    EXPECT_EQ(clip.pinnedChangedAt(), t1);
    EXPECT_EQ(clip.favorite(), false);
    EXPECT_EQ(clip.favoriteChangedAt(), t2);
    EXPECT_TRUE(ClipMarks::of(clip).decided());
    EXPECT_FALSE(ClipMarks::of(ClipItem()).decided());
}

} // namespace
