#include "PlatformTestSupport.h"
#include "StoreTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace storetest;

class ClipboardStoreSyncedTest : public StoreTest {};

TEST_F(ClipboardStoreSyncedTest, ClipsDeletedElsewhereLeaveWithoutBeingReportedAgain)
{
    ClipItem pinned = textClip(QStringLiteral("pinned"), 10);
    pinned.pinned = true;
    const ClipItem selected = textClip(QStringLiteral("selected"), 20);
    const ClipItem kept = textClip(QStringLiteral("kept"), 30);
    ClipboardStore &clips = storeWith({pinned, selected, kept});
    clips.setSelectedID(selected.id);
    QList<QUuid> reported;
    clips.onItemsRemoved = [&reported](const QList<QUuid> &ids) { reported += ids; };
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

} // namespace
