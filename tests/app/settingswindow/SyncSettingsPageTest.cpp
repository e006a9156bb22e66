/*
 * Tests the sync settings page together with an ICloudSyncService that works over a fake shared
 * folder, and with a fake folder dialog. The fixture builds the service on the test's preferences;
 * a test that needs passes starts it with a store, opens the page, then clicks its controls or
 * sets preferences and reads back what the page shows and what was stored. Passes end in their own
 * time, so a test waits for one before reading its result. Two semaphores can hold a pass half
 * way.
 */
#include "settingswindow/SyncSettingsPage.h"

#include "PlatformTestSupport.h"
#include "StoreTestSupport.h"
#include "TimeZoneTestSupport.h"
#include "historysync/ICloudSyncService.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/FakeSyncFolder.h"
#include "settings/Localization.h"
#include "views/PreferenceNote.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace storetest;

class SyncSettingsPageTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        sync = std::make_unique<ICloudSyncService>(preferences, sharedFolder, folder.filePath(QStringLiteral("deletions.json")));
    }
    void TearDown() override
    {
        // A test that stopped at an ASSERT may have left a pass waiting at the gate. The hook
        // takes one permit a pass, so ten let it go at once, along with others that follow.
        gateOpen.release(10);
        if (sync)
            waitUntil([this] { return !sync->syncing(); }, 2000);
        // Members are destroyed in reverse order, so without this the semaphores would go before
        // the service whose hook uses them.
        sync.reset();
        // The installed language outlasts a test; left in English, it would break the Chinese
        // sentences expected by the next one.
        Localization::install(Localization::sourceLanguage);
    }

    // The caller owns the page and must let it go before TearDown resets the service it was given;
    // a local in the test body does.
    std::unique_ptr<SyncSettingsPage> openPage()
    {
        auto page = std::make_unique<SyncSettingsPage>(preferences, *sync, chooser);
        page->resize(596, 700);
        // A child widget reports isVisible() only once its window is shown, and the tests read
        // that of several labels.
        page->show();
        return page;
    }

    FakeSyncFolder sharedFolder;
    FakeFileChooser chooser;
    std::unique_ptr<ICloudSyncService> sync;
    // Released by a held pass to say it has arrived; gateOpen then holds the permit that lets it
    // go on.
    QSemaphore gateReached;
    QSemaphore gateOpen;
};

// Off wins over a failure, and a failure over an earlier success. While idle or syncing, the time
// of the last pass decides: none gives the waiting sentence, one gives the sentence that done(0)
// has too.
TEST_F(SyncSettingsPageTest, TheStatusSentenceInOrder)
{
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-600);
    const struct {
        const char *name;
        bool enabled;
        SyncStatus status;
        std::optional<QDateTime> lastSync;
        QString text;
    } cases[] = {
        {"off, whatever the service says", false, SyncStatus::failed(QStringLiteral("同步失败：x")), earlier,
         QStringLiteral("开启同步后，历史会自动同步；也可以在这里手动触发。")},
        {"a failure, as the service worded it", true, SyncStatus::failed(QStringLiteral("同步失败：磁盘已满")), earlier,
         QStringLiteral("同步失败：磁盘已满")},
        {"a pass that brought clips", true, SyncStatus::done(3), earlier, QStringLiteral("上次同步新收到 3 条记录。")},
        {"a pass that brought none", true, SyncStatus::done(0), earlier, QStringLiteral("历史已与同步文件夹保持一致。")},
        {"right after launch", true, SyncStatus::idle(), std::nullopt, QStringLiteral("等待首次同步…")},
        {"a pass running before any ended", true, SyncStatus::syncing(), std::nullopt, QStringLiteral("等待首次同步…")},
        {"a pass running after a success", true, SyncStatus::syncing(), earlier, QStringLiteral("历史已与同步文件夹保持一致。")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SyncSettingsPage::statusText(c.enabled, c.status, c.lastSync), c.text) << c.name;

    // In English the count also picks the noun's form: 12 gives "clips", 1 gives "clip".
    Localization::install(QStringLiteral("en"));
    EXPECT_EQ(SyncSettingsPage::statusText(true, SyncStatus::done(12), earlier), QStringLiteral("The last sync brought 12 new clips."));
    EXPECT_EQ(SyncSettingsPage::statusText(true, SyncStatus::done(1), earlier), QStringLiteral("The last sync brought 1 new clip."));
}

TEST_F(SyncSettingsPageTest, TheSwitchTheButtonAndTheLastSyncFollowThePreferenceAndTheService)
{
    ClipboardStore &clips = makeStore();
    sync->start(clips);
    auto page = openPage();
    EXPECT_FALSE(page->syncSwitch()->isChecked());
    EXPECT_FALSE(page->syncButton()->isEnabled());
    EXPECT_EQ(page->syncButton()->text(), QStringLiteral("立刻同步"));
    EXPECT_FALSE(page->lastSyncLabel()->isVisible());
    EXPECT_EQ(page->statusNote()->text(), QStringLiteral("开启同步后，历史会自动同步；也可以在这里手动触发。"));

    // Switching on stores the preference; the service passes at once, held here mid-way.
    sync->afterFirstRead = [this] {
        gateReached.release();
        // Blocks the pass, not the test, which goes on to read the page. The limit of ten seconds
        // keeps a gate that is never opened from hanging the run.
        gateOpen.tryAcquire(1, 10000);
    };
    // A check box answers clicks on its indicator and label only, so the click goes near the left
    // edge, not to the centre, which may be empty.
    QTest::mouseClick(page->syncSwitch(), Qt::LeftButton, {}, QPoint(6, page->syncSwitch()->height() / 2));
    EXPECT_TRUE(preferences.iCloudSync());
    EXPECT_EQ(defaults.boolean(QStringLiteral("iCloudSync")), true);
    ASSERT_TRUE(waitUntil([this] { return gateReached.available() > 0; }));
    EXPECT_EQ(page->syncButton()->text(), QStringLiteral("同步中…"));
    EXPECT_FALSE(page->syncButton()->isEnabled());
    EXPECT_EQ(page->statusNote()->text(), QStringLiteral("等待首次同步…"));

    gateOpen.release();
    ASSERT_TRUE(waitUntil([this] { return !sync->syncing(); }));
    // The gate has no permit left, so with the hook in place the next pass would wait out its ten
    // seconds.
    sync->afterFirstRead = nullptr;
    EXPECT_TRUE(page->syncButton()->isEnabled());
    EXPECT_EQ(page->syncButton()->text(), QStringLiteral("立刻同步"));
    EXPECT_TRUE(page->lastSyncLabel()->isVisible());
    EXPECT_EQ(page->lastSyncLabel()->text(), SyncSettingsPage::lastSyncText(*sync->lastSync()));
    EXPECT_TRUE(page->lastSyncLabel()->text().startsWith(QStringLiteral("上次同步：")));
    EXPECT_EQ(page->statusNote()->text(), QStringLiteral("历史已与同步文件夹保持一致。"));

    // A failed pass names its reason; the last good pass stays beside the button.
    sharedFolder.setProblem(SyncFolder::Location::Problem::notFound);
    page->syncButton()->click();
    ASSERT_TRUE(waitUntil([this] { return sync->status().kind() == SyncStatus::Case::failed; }));
    EXPECT_TRUE(page->statusNote()->text().startsWith(QStringLiteral("找不到同步文件夹"))) << page->statusNote()->text().toStdString();
    EXPECT_TRUE(page->lastSyncLabel()->isVisible());

    // Off again: the button is disabled and the first sentence is back.
    page->syncSwitch()->click();
    EXPECT_FALSE(preferences.iCloudSync());
    EXPECT_FALSE(page->syncButton()->isEnabled());
    // The last pass failed, yet the sentence for off is shown, as in the first row of the table
    // above.
    EXPECT_EQ(page->statusNote()->text(), QStringLiteral("开启同步后，历史会自动同步；也可以在这里手动触发。"));
}

// The time of the last pass follows the computer's time zone changed while the page is
// shown.
TEST_F(SyncSettingsPageTest, TheLastPassFollowsATimeZoneChangedWhileThePageIsShown)
{
    TimeZoneSwitch zone("UTC");
    sync->start(makeStore());
    auto page = openPage();
    page->syncSwitch()->click();
    // Waiting for the pass to end as well keeps the time from changing between the readings below.
    ASSERT_TRUE(waitUntil([this] { return sync->lastSync().has_value() && !sync->syncing(); }));
    const QString inUTC = page->lastSyncLabel()->text();
    ASSERT_EQ(inUTC, SyncSettingsPage::lastSyncText(*sync->lastSync()));
    lookAtShownTimesEvery(*page, 30);

    zone.set("Asia/Shanghai");
    const QString inShanghai = SyncSettingsPage::lastSyncText(*sync->lastSync());
    // Were both texts equal, the wait below would succeed on a label that never changed. The zones
    // are eight hours apart: 10:00 in UTC is 18:00 in Shanghai.
    ASSERT_NE(inShanghai, inUTC);
    EXPECT_TRUE(waitUntil([&] { return page->lastSyncLabel()->text() == inShanghai; }, 3000))
        << page->lastSyncLabel()->text().toStdString();
}

TEST_F(SyncSettingsPageTest, TheFolderIsChosenWithTheFolderDialog)
{
    // The service is not started: choosing a folder needs only the preferences and the dialog.
    auto page = openPage();
    EXPECT_EQ(page->folderLabel()->text(), QStringLiteral("未选择"));
    EXPECT_FALSE(page->folderProblem()->isVisible());

    // Cancelled: nothing changes.
    chooser.answerFolder(std::nullopt);
    page->chooseFolderButton()->click();
    ASSERT_EQ(chooser.folderRequests().size(), 1);
    EXPECT_EQ(chooser.folderRequests().at(0).title, QStringLiteral("选择同步文件夹"));
    EXPECT_TRUE(chooser.folderRequests().at(0).current.isEmpty());
    EXPECT_TRUE(preferences.syncFolder().isEmpty());

    // The slash at the end is deliberate: it must be gone from the stored path and from the
    // "~/Sync" shown.
    const QString chosen = QDir::homePath() + QStringLiteral("/Sync/");
    ASSERT_TRUE(QDir().mkpath(chosen));
    chooser.answerFolder(chosen);
    page->chooseFolderButton()->click();
    EXPECT_EQ(preferences.syncFolder(), QDir::homePath() + QStringLiteral("/Sync"));
    EXPECT_EQ(defaults.string(QStringLiteral("syncFolder")), QDir::homePath() + QStringLiteral("/Sync"));
    EXPECT_EQ(page->folderLabel()->text(), QStringLiteral("~/Sync"));
    // The path is read beside the button, not squeezed to nothing by it.
    QTest::qWait(0);
    EXPECT_TRUE(page->folderLabel()->isVisible());
    EXPECT_GE(page->folderLabel()->width(), page->folderLabel()->fontMetrics().horizontalAdvance(QStringLiteral("~/Sync")));
    EXPECT_FALSE(page->folderProblem()->isVisible());

    // A folder that is not there (an unmounted share) is named at once.
    preferences.setSyncFolder(QStringLiteral("/nonexistent/share"));
    EXPECT_EQ(page->folderLabel()->text(), QStringLiteral("/nonexistent/share"));
    EXPECT_TRUE(page->folderProblem()->isVisible());

    // Chosen again, the dialog opens at the folder there was (written as the user may
    // have stored it), not in the home folder.
    chooser.answerFolder(std::nullopt);
    for (const QString &stored : {QStringLiteral("~/Sync"), QStringLiteral("/nonexistent/share")}) {
        preferences.setSyncFolder(stored);
        page->chooseFolderButton()->click();
        EXPECT_EQ(chooser.folderRequests().last().current, SyncFolder::resolve(stored)) << stored.toStdString();
        EXPECT_EQ(preferences.syncFolder(), stored);
    }
    // Request 0 was cancelled, 1 chose the folder, and 2 is the loop's first turn, with "~/Sync"
    // stored. The full path is spelled out here so that the check does not rest on resolve()
    // alone.
    EXPECT_EQ(chooser.folderRequests().at(2).current, QDir::homePath() + QStringLiteral("/Sync"));
}

} // namespace
