/*
 * Tests the record of what a change did to a list of clips, held as sets of ids for inserted,
 * removed and changed. One test feeds it single steps for one clip and repeats them split over two
 * records joined with follow, which must give the same sets. The other derives the record from two
 * whole lists.
 */
#include "clips/ClipListChange.h"

#include <gtest/gtest.h>

namespace {

// The tests tell clips apart by id, so every clip made here needs one of its own.
ClipItem changeClip(const QString &text)
{
    ClipItem clip;
    clip.text = text;
    clip.fingerprint = ClipItem::digest(text.toUtf8());
    return clip;
}

// The steps of one change leave each clip in the one set that says what happened to it.
TEST(ClipListChange, StepsWithinOneChangeAddUpToWhatHappened)
{
    // One id serves all the steps, so each set holds at most this one clip and its size is 0 or 1.
    const QUuid x = QUuid::createUuid();
    enum Step { in, out, mark };
    const struct Case {
        const char *what;
        QList<Step> steps;
        int inserted, removed, changed;
    } cases[] = {
        {"came", {in}, 1, 0, 0},
        {"went", {out}, 0, 1, 0},
        {"marked", {mark}, 0, 0, 1},
        {"came and went at once (a limit dropped the capture)", {in, out}, 0, 0, 0},
        {"came, was marked, went", {in, mark, out}, 0, 0, 0},
        {"marked, then went", {mark, out}, 0, 1, 0},
        {"went and came back", {out, in}, 0, 0, 1},
        {"came and was marked", {in, mark}, 1, 0, 0},
        {"marked twice", {mark, mark}, 0, 0, 1},
    };
    for (const Case &c : cases) {
        ClipListChange change;
        for (Step step : c.steps) {
            if (step == in)
                change.noteInserted(x);
            else if (step == out)
                change.noteRemoved(x);
            else
                change.noteChanged(x);
        }
        EXPECT_EQ(change.inserted.size(), c.inserted) << c.what;
        EXPECT_EQ(change.removed.size(), c.removed) << c.what;
        EXPECT_EQ(change.changed.size(), c.changed) << c.what;
        EXPECT_EQ(change.isEmpty(), c.inserted + c.removed + c.changed == 0) << c.what;
        // With a single clip in play, the change touches it exactly when it is not empty.
        EXPECT_EQ(change.touches(x), !change.isEmpty()) << c.what;
        // The same steps in two changes, the later followed: the same as one.
        for (qsizetype split = 0; split <= c.steps.size(); ++split) {
            // The split runs from 0 to the number of steps inclusive, so an empty record is also
            // tried on either side of follow.
            ClipListChange first;
            ClipListChange later;
            for (qsizetype i = 0; i < c.steps.size(); ++i) {
                ClipListChange &part = i < split ? first : later;
                if (c.steps[i] == in)
                    part.noteInserted(x);
                else if (c.steps[i] == out)
                    part.noteRemoved(x);
                else
                    part.noteChanged(x);
            }
            // For "went and came back" split at 1, first holds x as removed and later holds it as
            // inserted; joined, x must move to changed and leave the other two sets.
            first.follow(later);
            EXPECT_EQ(first.inserted, change.inserted) << c.what << " split at " << split;
            EXPECT_EQ(first.removed, change.removed) << c.what << " split at " << split;
            EXPECT_EQ(first.changed, change.changed) << c.what << " split at " << split;
        }
    }
}

TEST(ClipListChange, TheDifferenceOfTwoListsNamesEachClipOnce)
{
    const ClipItem kept = changeClip(QStringLiteral("kept"));
    const ClipItem gone = changeClip(QStringLiteral("gone"));
    const ClipItem came = changeClip(QStringLiteral("came"));
    ClipItem starred = changeClip(QStringLiteral("starred"));
    ClipItem redated = changeClip(QStringLiteral("redated"));
    // The list takes its copies before the two clips below are altered, so it keeps their old
    // state under the same ids.
    const QList<ClipItem> before{kept, gone, starred, redated};
    starred.setFavorite(true);
    redated.createdAt = redated.createdAt.addSecs(60);
    // Order alone is no change of a clip.
    const ClipListChange change = ClipListChange::between(before, {redated, came, starred, kept});
    EXPECT_FALSE(change.everything);
    EXPECT_EQ(change.inserted, QSet<QUuid>{came.id});
    EXPECT_EQ(change.removed, QSet<QUuid>{gone.id});
    // The extra parentheses keep the macro from taking the comma between the two ids as one
    // between its arguments.
    EXPECT_EQ(change.changed, (QSet<QUuid>{starred.id, redated.id}));
    EXPECT_FALSE(change.touches(kept.id));

    EXPECT_TRUE(ClipListChange::between(before, before).isEmpty());
    EXPECT_TRUE(ClipListChange::between({}, {}).isEmpty());
    EXPECT_EQ(ClipListChange::between({}, before).inserted.size(), 4);
    EXPECT_EQ(ClipListChange::between(before, {}).removed.size(), 4);
    // Unknown change: everything touched.
    ClipListChange unknown;
    // The sets stay empty here; the flag alone must make the change touch any id and count as not
    // empty.
    unknown.everything = true;
    EXPECT_TRUE(unknown.touches(kept.id));
    EXPECT_FALSE(unknown.isEmpty());
}

} // namespace
