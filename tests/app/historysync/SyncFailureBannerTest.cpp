/*
 * Runs a real ICloudSyncService over a fake sync folder and checks that a banner built on that
 * service and the preferences shows the service's failure text while sync is on, and hides
 * otherwise.
 */
#include "historysync/SyncFailureBanner.h"

#include "PlatformTestSupport.h"
#include "StoreTestSupport.h"
#include "historysync/ICloudSyncService.h"
#include "platform/fake/FakeSyncFolder.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace storetest;


class SyncFailureBannerTest : public StoreTest {};

TEST_F(SyncFailureBannerTest, ShowsTheFailureWhileSyncIsOnAndGoesWhenAPassWorks)
{
    ClipboardStore &clips = storeWith({storedTextClip(QStringLiteral("one"))});
    FakeSyncFolder folder;
    folder.setContent(QByteArray("not a sync file"));
    // The local fake hides the fixture's member of the same name, so this-> is needed to reach the
    // fixture's directory.
    ICloudSyncService sync(preferences, folder, this->folder.filePath(QStringLiteral("deletions.json")));
    SyncFailureBanner banner(sync, preferences);
    EXPECT_TRUE(banner.isHidden());

    preferences.setICloudSync(true);
    sync.start(clips);
    ASSERT_TRUE(waitUntil([&sync] { return sync.status().kind() == SyncStatus::Case::failed; }));
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(banner.text(), sync.status().message());

    // Turned off, the failure no longer concerns the user.
    preferences.setICloudSync(false);
    ASSERT_TRUE(waitUntil([&banner] { return banner.isHidden(); }));

    // On again with the file gone: the pass works and the banner goes.
    folder.setContent(std::nullopt);
    // The preference alone starts this pass: start() is not called a second time.
    preferences.setICloudSync(true);
    ASSERT_TRUE(waitUntil([&sync] { return sync.status() == SyncStatus::done(0); }));
    EXPECT_TRUE(banner.isHidden());
}

} // namespace
