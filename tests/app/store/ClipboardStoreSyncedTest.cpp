#include "PlatformTestSupport.h"
#include "StoreTestSupport.h"
#include "clips/ClipSearch.h"
#include "clips/PreparedClip.h"
#include "sync/SyncMerge.h"
#include "sync/SyncedHistory.h"
#include "sync/Tombstones.h"
#include "support/Clock.h"

#include <QSignalSpy>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace storetest;

class ClipboardStoreSyncedTest : public StoreTest {};

TEST_F(ClipboardStoreSyncedTest, ClipsDeletedElsewhereLeaveWithoutBeingReportedAgain)
{
    ClipItem pinned = storedTextClip(QStringLiteral("pinned"), 10);
    pinned.pinned = true;
    const ClipItem selected = storedTextClip(QStringLiteral("selected"), 20);
    const ClipItem kept = storedTextClip(QStringLiteral("kept"), 30);
    ClipboardStore &clips = storeWith({pinned, selected, kept});
    clips.setSelectedID(selected.id);
    QList<ClipItem> reported;
    clips.onItemsRemoved = [&reported](const QList<ClipItem> &removed) { reported += removed; };
    QSignalSpy changed(&clips, &ClipboardStore::itemsChanged);

    EXPECT_EQ(clips.removeSynced({pinned.id, selected.id, QUuid::createUuid()}), 2);
    EXPECT_EQ(texts(clips.items()), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(clips.selectedID(), std::nullopt);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(changed.count(), 1);
    waitUntil([this] { return texts(historyOnDisk()) == QStringList{QStringLiteral("kept")}; });
    EXPECT_EQ(texts(historyOnDisk()), QStringList{QStringLiteral("kept")});

    // Nothing of ours: nothing changes, nothing is published.
    EXPECT_EQ(clips.removeSynced({QUuid::createUuid()}), 0);
    EXPECT_EQ(changed.count(), 1);
}

// The history a sync brings holds only as many pins as this computer allows: the pins
// it held stay, then the latest; the others show unpinned here without that becoming a
// decision (their times stay), so the next pass finds nothing to change.
TEST_F(ClipboardStoreSyncedTest, PinsBeyondThisComputersLimitsShowUnpinnedAndStaySo)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ClipItem mine = storedTextClip(QStringLiteral("pinned here"), 10);
    ClipMarks::setPinned(mine, true, now.addSecs(-3600));
    ClipboardStore &clips = memoryStoreWith({mine});
    QList<ClipItem> incoming{clips.items().first()};
    for (int i = 0; i < 30; ++i) {
        ClipItem clip = storedTextClip(QStringLiteral("pinned elsewhere %1").arg(i), 100 + i);
        ClipMarks::setPinned(clip, true, now.addSecs(-i));
        incoming.append(clip);
    }
    // Over the pinned-size cap on its own.
    ClipItem huge = storedTextClip(QString(ClipboardStore::maximumPinnedBytes, QLatin1Char('x')), 5);
    ClipMarks::setPinned(huge, true, now);
    incoming.append(huge);

    EXPECT_EQ(clips.applySynced(incoming), 31);
    const QList<ClipItem> items = clips.items();
    QStringList pinned;
    for (const ClipItem &clip : items) {
        if (clip.pinned)
            pinned.append(*clip.text);
        else
            EXPECT_TRUE(clip.pinnedChangedAt().has_value()); // shown unpinned, not un-pinned
    }
    ASSERT_EQ(pinned.size(), ClipboardStore::maximumPinnedCount);
    EXPECT_TRUE(pinned.contains(QStringLiteral("pinned here")));
    for (int i = 0; i < ClipboardStore::maximumPinnedCount - 1; ++i)
        EXPECT_TRUE(pinned.contains(QStringLiteral("pinned elsewhere %1").arg(i))) << i;

    QSignalSpy changed(&clips, &ClipboardStore::itemsChanged);
    EXPECT_EQ(clips.applySynced(incoming), 0);
    EXPECT_TRUE(changed.isEmpty());
}

// A group made on another computer does not exist here: it protects nothing from this
// computer's limits. One that exists here does.
TEST_F(ClipboardStoreSyncedTest, OnlyAGroupThatExistsHereProtectsItsClips)
{
    preferences.setHistoryLimit(1);
    ClipGroup work;
    work.name = QStringLiteral("工作");
    ClipboardStore &clips = storeWith({storedTextClip(QStringLiteral("newest"), 1)});
    clips.saveGroup(work);
    ClipItem inWork = storedTextClip(QStringLiteral("in a group here"), 100);
    inWork.setGroupID(work.id);
    ClipItem inForeign = storedTextClip(QStringLiteral("in a group elsewhere"), 200);
    inForeign.setGroupID(QUuid::createUuid());
    EXPECT_EQ(clips.applySynced({inWork, inForeign}), 1);
    EXPECT_EQ(texts(clips.items()), (QStringList{QStringLiteral("newest"), QStringLiteral("in a group here")}));
}

// A deletion covers the content: the same text under another id leaves too, while a copy
// made after the deletion stays.
TEST_F(ClipboardStoreSyncedTest, TombstonesCoverTheContentOfWhatTheyDelete)
{
    const ClipItem gone = storedTextClip(QStringLiteral("gone"), 600);
    const ClipItem again = storedTextClip(QStringLiteral("again"), 10);
    ClipboardStore &clips = storeWith({gone, again});
    Tombstones tombstones;
    const QDateTime deletedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    tombstones.add({QUuid::createUuid(), deletedAt, SyncMerge::contentKey(gone), {}});
    tombstones.add({QUuid::createUuid(), deletedAt, SyncMerge::contentKey(again), {}});
    EXPECT_EQ(clips.applySynced({storedTextClip(QStringLiteral("gone"), 700)}, tombstones), 0);
    EXPECT_EQ(texts(clips.items()), QStringList{QStringLiteral("again")});
}

// A computer whose clock runs three hours ahead filled the history to its limit: a copy
// made here is dated after those clips (and after a deletion of its text dated six hours
// ahead), so it stays and is not removed by that deletion; a copy made before they
// arrived is kept for a while all the same, whatever the limit says.
TEST_F(ClipboardStoreSyncedTest, AFreshCopyStaysWhateverAnotherClockSays)
{
    preferences.setHistoryLimit(10);
    ClipboardStore &clips = storeWith({});
    ASSERT_TRUE(waitUntil([&clips] { return clips.limits().count == 10; }));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const ClipItem beforeArrival = storedTextClip(QStringLiteral("copied before the pass"));
    ASSERT_TRUE(clips.add(beforeArrival));

    QList<ClipItem> ahead;
    for (int i = 0; i < 10; ++i)
        ahead.append(storedTextClip(QStringLiteral("ahead %1").arg(i), -3 * 3600 + i));
    Tombstones deletions;
    const QDateTime deleted = now.addSecs(6 * 3600);
    deletions.add({QUuid::createUuid(), deleted, SyncMerge::contentKey(storedTextClip(QStringLiteral("deleted ahead"))), {}});
    // The copy takes its room first; nine of the others fit beside it.
    EXPECT_EQ(clips.applySynced(ahead, deletions), 9);
    EXPECT_TRUE(clips.containsClip(beforeArrival.id)) << "a copy made moments ago was pushed out";
    EXPECT_EQ(clips.items().size(), 10);

    clips.lastDeletionOf = [&deletions](const ClipItem &clip) {
        return deletions.deletedAt(clip.id, SyncMerge::contentKey(clip));
    };
    const std::optional<QUuid> fresh = clips.add(storedTextClip(QStringLiteral("fresh")));
    ASSERT_TRUE(fresh);
    EXPECT_GT(clips.items().first().createdAt, ahead.first().createdAt);
    const std::optional<QUuid> again = clips.add(storedTextClip(QStringLiteral("deleted ahead")));
    ASSERT_TRUE(again);
    EXPECT_GT(clips.items().first().createdAt, deleted);
    // The next pass brings the deletion again: the copy made after it stays.
    clips.applySynced({}, deletions);
    EXPECT_TRUE(clips.containsClip(*again));
    EXPECT_TRUE(clips.containsClip(*fresh));
    EXPECT_FALSE(deletions.covers(clips.items().first()));
}

// Work that reads the whole history on the pool after a sync replaced it waits until the
// history as it was is freed, so that the two are never held beside that work; with
// nothing being freed it runs at once, and work whose owner is gone is dropped.
TEST_F(ClipboardStoreSyncedTest, WorkOnTheWholeHistoryWaitsUntilTheReplacedOneIsFreed)
{
    ClipboardStore &clips = memoryStoreWith({storedTextClip(QStringLiteral("kept"), 30)});
    bool settled = false;
    clips.afterReplacedFreed(&clips, [&settled] { settled = true; });
    ASSERT_TRUE(waitUntil([&settled] { return settled; }));

    // A clip whose form only the history holds: the form goes when that history does.
    ClipItem doomed = storedTextClip(QStringLiteral("deleted elsewhere"));
    auto form = PreparedClip::make(doomed);
    const std::weak_ptr<const PreparedClip> watched = form;
    doomed.takePrepared(std::move(form));
    const std::optional<QUuid> id = clips.add(doomed);
    ASSERT_TRUE(id);
    doomed = ClipItem();
    ASSERT_FALSE(watched.expired());

    bool ranAtOnce = false;
    clips.afterReplacedFreed(&clips, [&ranAtOnce] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);

    bool ran = false;
    bool freedBefore = false;
    auto gone = std::make_unique<QObject>();
    bool ranForGone = false;
    QObject::connect(&clips, &ClipboardStore::itemsChanged, &clips, [&] {
        clips.afterReplacedFreed(&clips, [&] {
            ran = true;
            freedBefore = watched.expired();
        });
        clips.afterReplacedFreed(gone.get(), [&ranForGone] { ranForGone = true; });
    });
    Tombstones tombstones;
    for (const ClipItem &clip : clips.heldItems()) {
        if (clip.id == *id)
            tombstones.add(Deletion{clip.id, clip.createdAt.addSecs(1), SyncMerge::contentKey(clip), {}});
    }
    ASSERT_EQ(tombstones.size(), 1);
    clips.applySynced({}, tombstones);
    EXPECT_EQ(texts(clips.items()), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(ran);
    gone.reset();

    ASSERT_TRUE(waitUntil([&ran] { return ran; }));
    EXPECT_TRUE(freedBefore);
    EXPECT_FALSE(ranForGone);
}

} // namespace

namespace {

bool everyClipPrepared(const ClipboardStore &clips)
{
    const QList<ClipItem> items = clips.items();
    return std::all_of(items.cbegin(), items.cend(), [](const ClipItem &clip) { return clip.prepared() != nullptr; });
}

// The clips a sync brings are prepared for the search on the pool once the history is
// taken: each gets the form of its own content, also when clips copied meanwhile moved
// them down the list.
TEST_F(ClipboardStoreSyncedTest, ClipsASyncBringsArePreparedOnThePool)
{
    ClipboardStore &clips = storeWith({storedTextClip(QStringLiteral("here"), 10)});
    QList<ClipItem> incoming;
    for (int i = 0; i < 60; ++i)
        incoming.append(storedTextClip(QStringLiteral("from elsewhere %1").arg(i), 100 + i));

    ASSERT_EQ(clips.applySynced(incoming), 60);
    clips.add(storedTextClip(QStringLiteral("copied meanwhile")));
    ASSERT_TRUE(waitUntil([&clips] { return everyClipPrepared(clips); }));

    EXPECT_EQ(clips.items().size(), 62);
    const QString query = ClipSearch::prepared(QStringLiteral("ELSEWHERE 5"));
    QStringList found;
    for (const ClipItem &clip : clips.items()) {
        if (const PreparedClip *form = clip.prepared(); form && form->matches(query))
            found.append(*clip.text);
    }
    found.sort();
    QStringList expected{QStringLiteral("from elsewhere 5")};
    for (int i = 50; i < 60; ++i)
        expected.append(QStringLiteral("from elsewhere %1").arg(i));
    EXPECT_EQ(found, expected);
}

// A history taken from a sync pass keeps room before its first clip, made where the pass
// made the history: the captures that follow, also while the next pass reads the history,
// go there and move none of the clips, whichever way the pass's clips came (handed over
// as the pass decodes them, with or without space to spare, or copied).
TEST_F(ClipboardStoreSyncedTest, AHistoryTakenFromAPassKeepsRoomForTheCapturesThatFollow)
{
    enum class Arrival { handedOver, handedOverWithSpace, copied };
    for (const Arrival arrival : {Arrival::handedOver, Arrival::handedOverWithSpace, Arrival::copied}) {
        QList<ClipItem> mine;
        for (int i = 0; i < 30; ++i)
            mine.append(storedTextClip(QStringLiteral("mine %1").arg(i), 100 + i));
        ClipboardStore &clips = storeWith(mine);
        QList<ClipItem> theirs;
        if (arrival == Arrival::handedOverWithSpace)
            theirs.reserve(200);
        for (int i = 0; i < 30; ++i)
            theirs.append(storedTextClip(QStringLiteral("theirs %1").arg(i), 50 + 100 * i));
        if (arrival == Arrival::copied) {
            ASSERT_EQ(clips.applySynced(theirs), 30);
        } else {
            LentClips lent = clips.lendItems();
            SyncedHistory made = SyncedHistory::make(lent.items, std::move(theirs), {}, clips.limits(), Clock::now());
            lent = {};
            ASSERT_EQ(clips.adoptSynced(std::move(made)), 30);
        }
        ASSERT_EQ(clips.items().size(), 60);

        LentClips lent = clips.lendItems();
        const QStringList lentTexts = texts(lent.items);
        for (int i = 0; i < 3; ++i) {
            const ClipItem *first = &clips.heldItems().constFirst();
            ASSERT_TRUE(clips.add(storedTextClip(QStringLiteral("copied %1").arg(i))).has_value());
            EXPECT_EQ(&clips.heldItems().at(1), first) << int(arrival) << " capture " << i;
        }
        EXPECT_EQ(texts(lent.items), lentTexts) << int(arrival);
        EXPECT_EQ(clips.heldItems().at(3).id, lent.items.constFirst().id) << int(arrival);
        lent = {};
        clips.flushHistory();
        EXPECT_EQ(texts(historyOnDisk()), texts(clips.items())) << int(arrival);
    }
}

} // namespace
