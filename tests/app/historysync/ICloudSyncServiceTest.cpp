#include "historysync/ICloudSyncService.h"
#include "historysync/SyncPass.h"

#include "PlatformTestSupport.h"
#include "StoreTestSupport.h"
#include "TestFiles.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSyncFolder.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/Localization.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"
#include "sync/DepartedMark.h"
#include "sync/SyncComputer.h"
#include "sync/SyncMerge.h"
#include "sync/SyncPayload.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>

namespace {

using namespace storetest;


// Holds a pass on its own thread until the test lets it go.
class Gate {
public:
    std::function<void()> hook()
    {
        return [this] {
            m_reached.release();
            m_open.tryAcquire(1, 10000);
        };
    }
    bool reached() { return waitUntil([this] { return m_reached.available() > 0; }); }
    void open() { m_open.release(); }

private:
    QSemaphore m_reached;
    QSemaphore m_open;
};

class SyncServiceTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        tombstonePath = folder.filePath(QStringLiteral("deletions.json"));
    }

    void TearDown() override
    {
        // A held pass must not outlive the test's gate.
        if (sync)
            waitUntil([this] { return !sync->syncing(); }, 2000);
        sync.reset();
    }

    // The service started on the store, its removals routed as the program routes them;
    // `afterFirstRead`, when given, holds its first pass where a test wants it held.
    ICloudSyncService &startSync(ClipboardStore &clips, bool on = true, std::function<void()> afterFirstRead = {})
    {
        preferences.setICloudSync(on);
        sync = std::make_unique<ICloudSyncService>(preferences, sharedFolder, tombstonePath);
        sync->afterFirstRead = std::move(afterFirstRead);
        clips.onItemsRemoved = [this](const QList<ClipItem> &removed) { sync->recordDeletions(removed); };
        clips.onMarksDeparted = [this](const QString &content, const ClipMarks &marks) {
            sync->recordDeparted(content, marks);
        };
        passes = std::make_unique<QSignalSpy>(sync.get(), &ICloudSyncService::passEnded);
        sync->start(clips);
        return *sync;
    }

    bool passed(int count = 1) { return waitUntil([this, count] { return passes->count() >= count; }); }

    // The shared file as another computer left it.
    void shareFromElsewhere(const QList<ClipItem> &items, const Tombstones &deletions = {})
    {
        SyncPayload payload;
        payload.items = items;
        payload.deletions = deletions.toDeletions();
        payload.savedAt = sharedFolder.now();
        sharedFolder.setContent(payload.encode());
    }

    std::optional<SyncPayload> shared() const
    {
        const std::optional<QByteArray> bytes = sharedFolder.content();
        return bytes ? SyncPayload::decode(*bytes).payload : std::nullopt;
    }

    QStringList sharedTexts() const
    {
        const std::optional<SyncPayload> payload = shared();
        return payload ? texts(payload->items) : QStringList{QStringLiteral("<no file>")};
    }

    // A clip made on the other computer a little before the fake's "now".
    ClipItem elsewhere(const QString &text, qint64 ageSeconds = 60)
    {
        ClipItem clip = storedTextClip(text);
        clip.createdAt = sharedFolder.now().addSecs(-ageSeconds);
        return clip;
    }

    ClipItem here(const QString &text, qint64 ageSeconds = 120)
    {
        ClipItem clip = storedTextClip(text);
        clip.createdAt = sharedFolder.now().addSecs(-ageSeconds);
        return clip;
    }

    FakeSyncFolder sharedFolder;
    QString tombstonePath;
    std::unique_ptr<ICloudSyncService> sync;
    std::unique_ptr<QSignalSpy> passes;
};

// Another computer with its own history, preferences and service, on the same shared
// folder as the fixture's (or a second one of its own kind).
class Computer {
public:
    Computer(FakeSyncFolder &shared, const QList<ClipItem> &items, qint64 historyLimit = 100)
    {
        writeTestFile(historyPath(), ClipItem::encodeList(items));
        preferences.setHistoryLimit(historyLimit);
        preferences.setICloudSync(true);
        launch(shared);
    }
    ~Computer() { quit(); }

    QString historyPath() const { return folder.filePath(QStringLiteral("history.json")); }

    // The program started with the history and sync files of this computer; it passes
    // at once.
    void launch(FakeSyncFolder &shared)
    {
        const QString path = historyPath();
        store = std::make_unique<ClipboardStore>(preferences, [path](QString *) { return std::make_unique<HistoryStorage>(path); });
        sync = std::make_unique<ICloudSyncService>(preferences, shared, folder.filePath(QStringLiteral("deletions.json")));
        store->onItemsRemoved = [this](const QList<ClipItem> &removed) { sync->recordDeletions(removed); };
        store->onMarksDeparted = [this](const QString &content, const ClipMarks &marks) {
            sync->recordDeparted(content, marks);
        };
        passes = std::make_unique<QSignalSpy>(sync.get(), &ICloudSyncService::passEnded);
        sync->start(*store);
        EXPECT_TRUE(waitUntil([this] { return passes->count() == 1; }));
    }
    // The program ends as it does on quitting: the history written, nothing else.
    void quit()
    {
        if (!sync)
            return;
        waitUntil([this] { return !sync->syncing(); }, 2000);
        store->flushHistory();
        store->onItemsRemoved = nullptr;
        store->onMarksDeparted = nullptr;
        sync.reset();
        store.reset();
    }

    // One pass, run to its end.
    bool pass()
    {
        const qsizetype before = passes->count();
        sync->syncNow();
        return waitUntil([this, before] { return passes->count() > before; });
    }

    ClipItem clip(const QString &text) const
    {
        const QList<ClipItem> items = store->items();
        for (const ClipItem &clip : items) {
            if (clip.text == text)
                return clip;
        }
        ADD_FAILURE() << "no clip " << text.toStdString();
        return {};
    }

    bool holds(const QString &text) const
    {
        const QList<ClipItem> items = store->items();
        return std::any_of(items.cbegin(), items.cend(), [&text](const ClipItem &c) { return c.text == text; });
    }

    // "text", "text*" for pinned, "text+" for a favourite.
    QString marks(const QString &text) const
    {
        const ClipItem c = clip(text);
        return text + (c.pinned ? QStringLiteral("*") : QString()) + (c.favorite().value_or(false) ? QStringLiteral("+") : QString());
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    std::unique_ptr<ClipboardStore> store;
    std::unique_ptr<ICloudSyncService> sync;
    std::unique_ptr<QSignalSpy> passes;
};

// Each of the two runs its passes in turn, as their timers would.
bool passInTurn(Computer &first, Computer &second, int rounds = 2)
{
    for (int i = 0; i < rounds; ++i) {
        if (!first.pass() || !second.pass())
            return false;
    }
    return true;
}

TEST_F(SyncServiceTest, LaunchWithSyncOnPassesAtOnceThenEveryNinetySeconds)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("one"), 60), here(QStringLiteral("two"), 120)});
    Gate gate;
    ICloudSyncService &service = startSync(clips, true, gate.hook());
    // The pass starts once the service's own files are read, off the main thread.
    ASSERT_TRUE(gate.reached());
    EXPECT_EQ(service.status(), SyncStatus::syncing());
    EXPECT_TRUE(service.syncing());
    gate.open();
    ASSERT_TRUE(passed());
    EXPECT_EQ(service.status(), SyncStatus::done(0));
    EXPECT_FALSE(service.syncing());
    EXPECT_EQ(service.lastSync(), sharedFolder.now());
    EXPECT_EQ(sharedTexts(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(shared()->version, 1);
    EXPECT_TRUE(service.timerActive());
    EXPECT_EQ(service.intervalMs(), ICloudSyncService::defaultIntervalMs);
}

TEST_F(SyncServiceTest, TheSwitchStartsAPassAtOnceAndOffLetsARunningPassEnd)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("one"))});
    ICloudSyncService &service = startSync(clips, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(service.timerActive());
    service.syncNow(); // the preference is off
    EXPECT_EQ(sharedFolder.reads(), 0);
    EXPECT_EQ(service.status(), SyncStatus::idle());

    Gate gate;
    service.afterFirstRead = gate.hook();
    preferences.setICloudSync(true);
    ASSERT_TRUE(gate.reached());
    EXPECT_TRUE(service.timerActive());
    service.syncNow(); // dropped while a pass runs
    preferences.setICloudSync(false);
    waitUntil([&service] { return !service.timerActive(); }, 1000);
    EXPECT_FALSE(service.timerActive());
    gate.open();
    ASSERT_TRUE(passed());
    EXPECT_EQ(service.status(), SyncStatus::done(0));
    EXPECT_EQ(sharedFolder.reads(), 1);
    EXPECT_EQ(sharedTexts(), QStringList{QStringLiteral("one")});
}

TEST_F(SyncServiceTest, ClipsMarksAndDeletionsFromAnotherComputerArrive)
{
    const ClipItem pinnedThere = here(QStringLiteral("pinned there"), 300);
    const ClipItem favouriteThere = here(QStringLiteral("favourite there"), 400);
    const ClipItem deletedThere = here(QStringLiteral("deleted there"), 500);
    ClipboardStore &clips = storeWith({pinnedThere, favouriteThere, deletedThere});
    QList<ClipItem> reported;
    ClipItem pinnedCopy = pinnedThere;
    pinnedCopy.pinned = true;
    ClipItem favouriteCopy = favouriteThere;
    favouriteCopy.setFavorite(true);
    Tombstones deleted;
    deleted.add({deletedThere.id, sharedFolder.now().addSecs(-30), {}, {}});
    shareFromElsewhere({elsewhere(QStringLiteral("new there")), pinnedCopy, favouriteCopy}, deleted);

    ICloudSyncService &service = startSync(clips);
    clips.onItemsRemoved = [&reported](const QList<ClipItem> &removed) { reported += removed; };
    ASSERT_TRUE(passed());
    EXPECT_EQ(service.status(), SyncStatus::done(1));
    EXPECT_EQ(texts(clips.items()),
              (QStringList{QStringLiteral("new there"), QStringLiteral("pinned there"), QStringLiteral("favourite there")}));
    EXPECT_TRUE(clips.items()[1].pinned);
    EXPECT_TRUE(clips.items()[2].favorite().value_or(false));
    EXPECT_TRUE(reported.isEmpty()); // a deletion from elsewhere is no new deletion
    EXPECT_TRUE(service.tombstones().contains(deletedThere.id));
    EXPECT_EQ(shared()->deletions.size(), 1);
    EXPECT_EQ(sharedTexts(), texts(clips.items()));
    // The history file holds the result too.
    EXPECT_TRUE(waitUntil([this] { return texts(historyOnDisk()).size() == 3; }));
}

TEST_F(SyncServiceTest, EachMarkTravelsOnItsOwnAndTheLaterDecisionWinsOnBothComputers)
{
    const QString x = QStringLiteral("X");
    Computer a(sharedFolder, {here(x)});
    Computer b(sharedFolder, {a.clip(x)});
    ASSERT_TRUE(a.pass());
    // Pinned on one, starred on the other: both get both.
    a.store->togglePin(a.clip(x));
    b.store->toggleFavorite(b.clip(x));
    ASSERT_TRUE(passInTurn(a, b));
    EXPECT_EQ(a.marks(x), QStringLiteral("X*+"));
    EXPECT_EQ(b.marks(x), QStringLiteral("X*+"));

    // Un-pinned on A while B still holds the pin it had: the un-pin stays and reaches B.
    QThread::msleep(5); // a later decision, also by the millisecond
    a.store->togglePin(a.clip(x));
    ASSERT_TRUE(passInTurn(a, b));
    EXPECT_EQ(a.marks(x), QStringLiteral("X+"));
    EXPECT_EQ(b.marks(x), QStringLiteral("X+"));
    // Un-starred on B, the copy that was starred first.
    QThread::msleep(5);
    b.store->toggleFavorite(b.clip(x));
    ASSERT_TRUE(passInTurn(b, a));
    EXPECT_EQ(a.marks(x), x);
    EXPECT_EQ(b.marks(x), x);

    // B passes first this time: its copy is older and must not undo A's new decision.
    QThread::msleep(5);
    a.store->togglePin(a.clip(x));
    ASSERT_TRUE(b.pass());
    ASSERT_TRUE(passInTurn(a, b));
    EXPECT_EQ(a.marks(x), QStringLiteral("X*"));
    EXPECT_EQ(b.marks(x), QStringLiteral("X*"));
}

// Computer A keeps 3 clips, B keeps 100: A's history is the newest 3 of both; the shared
// file keeps all of both for B (and any other computer).
TEST_F(SyncServiceTest, AComputersOwnLimitDecidesOnlyItsOwnHistory)
{
    QList<ClipItem> onB;
    for (int i = 1; i <= 6; ++i)
        onB.append(elsewhere(QStringLiteral("B %1").arg(i), i * 10));
    Computer b(sharedFolder, onB);
    Computer a(sharedFolder, {here(QStringLiteral("A 1"), 100), here(QStringLiteral("A 2"), 200)}, 3);
    // Only what stayed counts as received.
    EXPECT_EQ(a.sync->status(), SyncStatus::done(3));
    EXPECT_EQ(texts(a.store->items()), (QStringList{QStringLiteral("B 1"), QStringLiteral("B 2"), QStringLiteral("B 3")}));
    ASSERT_TRUE(b.pass());
    EXPECT_EQ(b.store->items().size(), 8);
    EXPECT_EQ(sharedTexts().size(), 8);

    // B changes what A does not hold (it deletes an old clip): A reads the file again,
    // receives nothing, and neither its history nor the shared file is written for it.
    QSignalSpy historyWrites(a.store.get(), &ClipboardStore::storedHistoryBytesChanged);
    runEventLoopFor(HistoryStorage::saveDelayLimitMs);
    historyWrites.clear();
    b.store->deleteItem(b.clip(QStringLiteral("B 6")));
    ASSERT_TRUE(b.pass());
    const int writes = sharedFolder.writes();
    const int reads = sharedFolder.reads();
    QSignalSpy changes(a.store.get(), &ClipboardStore::itemsChanged);
    ASSERT_TRUE(a.pass());
    EXPECT_EQ(sharedFolder.reads(), reads + 1);
    EXPECT_EQ(a.sync->status(), SyncStatus::done(0));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(sharedFolder.writes(), writes);
    runEventLoopFor(HistoryStorage::saveDelayMs + 300);
    EXPECT_TRUE(historyWrites.isEmpty());
    EXPECT_EQ(sharedTexts().size(), 7);

    // A new clip on B is the one A receives.
    b.store->add(elsewhere(QStringLiteral("B 0"), 1));
    ASSERT_TRUE(passInTurn(b, a, 1));
    EXPECT_EQ(a.sync->status(), SyncStatus::done(1));
    EXPECT_EQ(texts(a.store->items()), (QStringList{QStringLiteral("B 0"), QStringLiteral("B 1"), QStringLiteral("B 2")}));
    EXPECT_EQ(sharedTexts().size(), 8);
}

// An old pinned clip un-pinned on A leaves A's history at once (A's limit); B's copy is
// still pinned. The un-pin must still reach B, and A must not get the clip back pinned.
TEST_F(SyncServiceTest, AnUnpinThatTheLimitFollowsAtOnceStillTravels)
{
    ClipItem old = here(QStringLiteral("old"), 5000);
    old.pinned = true;
    const QList<ClipItem> clips{here(QStringLiteral("new 1"), 10), here(QStringLiteral("new 2"), 20), old};
    Computer a(sharedFolder, clips, 2);
    Computer b(sharedFolder, clips);
    ASSERT_TRUE(a.pass());
    a.store->togglePin(a.clip(QStringLiteral("old")));
    ASSERT_EQ(texts(a.store->items()), (QStringList{QStringLiteral("new 1"), QStringLiteral("new 2")}));
    ASSERT_TRUE(passInTurn(a, b));
    EXPECT_EQ(texts(a.store->items()), (QStringList{QStringLiteral("new 1"), QStringLiteral("new 2")}));
    EXPECT_EQ(b.marks(QStringLiteral("old")), QStringLiteral("old"));
    EXPECT_TRUE(a.sync->departed().isEmpty());
}

// The quit comes before the pass that would carry the un-pin: what the limit dropped is
// remembered on disk, and after the relaunch the un-pin still wins.
TEST_F(SyncServiceTest, AnUnpinThatTheLimitFollowsIsNotUndoneByAQuitBeforeThePass)
{
    ClipItem old = here(QStringLiteral("old"), 5000);
    old.pinned = true;
    const QList<ClipItem> clips{here(QStringLiteral("new 1"), 10), here(QStringLiteral("new 2"), 20), old};
    Computer a(sharedFolder, clips, 2);
    Computer b(sharedFolder, clips);
    ASSERT_TRUE(a.pass());
    a.store->togglePin(a.clip(QStringLiteral("old")));
    ASSERT_FALSE(a.holds(QStringLiteral("old")));
    ASSERT_EQ(a.sync->departed().size(), 1);
    a.quit();
    a.launch(sharedFolder);
    ASSERT_TRUE(passInTurn(a, b));
    EXPECT_FALSE(a.holds(QStringLiteral("old")));
    EXPECT_EQ(b.marks(QStringLiteral("old")), QStringLiteral("old"));
    EXPECT_TRUE(a.sync->departed().isEmpty());
    a.sync->waitForFiles();
    EXPECT_FALSE(QFileInfo(a.sync->departedPath()).size() > 2); // "[]" once carried
}

// The same text copied on two computers before they met: one clip with one id on both,
// and a deletion on either removes it on both for good.
TEST_F(SyncServiceTest, OneTextCopiedOnTwoComputersIsOneClipAndItsDeletionStays)
{
    const QString text = QStringLiteral("copied on both");
    Computer a(sharedFolder, {here(text, 300), here(QStringLiteral("only on A"), 400)});
    Computer b(sharedFolder, {elsewhere(text, 200)});
    ASSERT_TRUE(passInTurn(a, b));
    EXPECT_EQ(a.clip(text).id, b.clip(text).id);
    EXPECT_EQ(a.clip(text).createdAt, b.clip(text).createdAt);
    EXPECT_EQ(sharedTexts().count(text), 1);

    a.store->deleteItem(a.clip(text));
    ASSERT_TRUE(passInTurn(a, b, 3));
    EXPECT_FALSE(a.holds(text));
    EXPECT_FALSE(b.holds(text));
    EXPECT_FALSE(sharedTexts().contains(text));
}

// Once two computers agree, their passes write nothing: not after a star taken back
// within one interval, a copy made again, or the same text under two ids.
TEST_F(SyncServiceTest, ComputersThatAgreeWriteNothingMore)
{
    const QString starred = QStringLiteral("starred and unstarred");
    const QString again = QStringLiteral("copied again");
    Computer a(sharedFolder, {here(starred, 300), here(again, 400)});
    Computer b(sharedFolder, {});
    ASSERT_TRUE(passInTurn(a, b));
    a.store->toggleFavorite(a.clip(starred));
    a.store->toggleFavorite(a.clip(starred));
    b.store->add(b.clip(again)); // copied again on B: a new date
    a.store->add(here(QStringLiteral("twice"), 50));
    b.store->add(elsewhere(QStringLiteral("twice"), 40));
    ASSERT_TRUE(passInTurn(a, b, 2));
    EXPECT_EQ(a.clip(again).createdAt, b.clip(again).createdAt);
    EXPECT_EQ(a.clip(QStringLiteral("twice")).id, b.clip(QStringLiteral("twice")).id);
    EXPECT_EQ(a.store->items(), b.store->items());

    const int writes = sharedFolder.writes();
    runEventLoopFor(HistoryStorage::saveDelayLimitMs);
    QSignalSpy aWrites(a.store.get(), &ClipboardStore::storedHistoryBytesChanged);
    QSignalSpy bWrites(b.store.get(), &ClipboardStore::storedHistoryBytesChanged);
    ASSERT_TRUE(passInTurn(a, b, 3));
    EXPECT_EQ(sharedFolder.writes(), writes);
    runEventLoopFor(HistoryStorage::saveDelayMs + 300);
    EXPECT_TRUE(aWrites.isEmpty());
    EXPECT_TRUE(bWrites.isEmpty());
}

// While a failure lasts, the status stays the failure during every pass: the banner and
// the settings do not blink to "in sync" and back.
TEST_F(SyncServiceTest, TheLastFailureStaysShownWhileAPassRuns)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("one"))});
    sharedFolder.setContent(QByteArray("{\"version\":1,\"items\":[{\"id\""));
    ICloudSyncService &service = startSync(clips);
    ASSERT_TRUE(passed());
    const SyncStatus failed = service.status();
    ASSERT_EQ(failed.kind(), SyncStatus::Case::failed);
    QSignalSpy changes(&service, &ICloudSyncService::statusChanged);
    Gate gate;
    service.afterFirstRead = gate.hook();
    service.syncNow();
    ASSERT_TRUE(gate.reached());
    EXPECT_TRUE(service.syncing());
    EXPECT_EQ(service.status(), failed);
    gate.open();
    ASSERT_TRUE(passed(2));
    EXPECT_EQ(service.status(), failed);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SyncServiceTest, AMissingFolderFailsEveryRequestWithoutAPass)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("one"))});
    ICloudSyncService &service = startSync(clips);
    ASSERT_TRUE(passed());
    const std::optional<QDateTime> before = service.lastSync();

    sharedFolder.setProblem(SyncFolder::Location::Problem::notChosen);
    sharedFolder.advance(90);
    clips.add(storedTextClip(QStringLiteral("changed")));
    service.syncNow();
    EXPECT_EQ(service.status().kind(), SyncStatus::Case::failed);
    EXPECT_TRUE(service.status().message().startsWith(Localization::text("尚未选择同步文件夹。")));
    EXPECT_FALSE(service.syncing());
    EXPECT_EQ(service.lastSync(), before);

    sharedFolder.setProblem(SyncFolder::Location::Problem::notFound);
    service.syncNow();
    EXPECT_TRUE(service.status().message().contains(QStringLiteral("/fake/sync")));
    EXPECT_EQ(sharedFolder.reads(), 1);
}

// The folder "Vastel" is made by the first pass after the user chose the sync folder; at
// any other time its absence means the sync folder has gone (an
// unmounted share's empty mount point), and the pass fails and writes nothing.
TEST_F(SyncServiceTest, TheFolderVastelIsMadeOnlyForAFolderTheUserJustChose)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("one"))});
    const auto failsAsGone = [this](ICloudSyncService &service) {
        EXPECT_EQ(service.status().kind(), SyncStatus::Case::failed);
        EXPECT_TRUE(service.status().message().contains(QStringLiteral("找不到 /fake/sync/Vastel")))
            << service.status().message().toStdString();
        EXPECT_FALSE(sharedFolder.hasOwnFolder());
        EXPECT_FALSE(sharedFolder.content().has_value());
    };
    // Launched with sync on, the folder empty.
    sharedFolder.removeOwnFolder();
    ICloudSyncService &service = startSync(clips);
    ASSERT_TRUE(passed());
    failsAsGone(service);
    // Still so at the next tick.
    service.syncNow();
    ASSERT_TRUE(passed(2));
    failsAsGone(service);

    // The user chooses the folder again: sync starts anew there.
    preferences.setSyncFolder(QStringLiteral("/fake/sync"));
    ASSERT_TRUE(passed(3));
    EXPECT_EQ(service.status(), SyncStatus::done(0));
    EXPECT_EQ(sharedTexts(), QStringList{QStringLiteral("one")});

    // Unmounted under the running program.
    sharedFolder.removeOwnFolder();
    clips.add(storedTextClip(QStringLiteral("two")));
    service.syncNow();
    ASSERT_TRUE(passed(4));
    failsAsGone(service);
    const int writes = sharedFolder.writes();

    // Turning sync off and on, as the failure invites, is no choice of folder: the
    // folder is still missing, and nothing is written on the empty mount point.
    preferences.setICloudSync(false);
    preferences.setICloudSync(true);
    ASSERT_TRUE(passed(5));
    failsAsGone(service);
    EXPECT_EQ(sharedFolder.writes(), writes);
}

struct BadFile {
    const char *name;
    std::function<void(FakeSyncFolder &)> spoil;
    const char *says;
};

void PrintTo(const BadFile &bad, std::ostream *out)
{
    *out << bad.name;
}

class UnusableSharedFile : public SyncServiceTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnusableSharedFile, FailsThePassAndIsNeverReplaced)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("local"))});
    const BadFile &bad = GetParam();
    bad.spoil(sharedFolder);
    const std::optional<QByteArray> before = sharedFolder.content();
    ICloudSyncService &service = startSync(clips);
    ASSERT_TRUE(passed());
    EXPECT_EQ(service.status().kind(), SyncStatus::Case::failed);
    const QString message = service.status().message();
    EXPECT_TRUE(message.startsWith(Localization::format("同步失败：%@", QString()))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(bad.says))) << message.toStdString();
    EXPECT_EQ(sharedFolder.content(), before);
    EXPECT_EQ(sharedFolder.writes(), 0);
    EXPECT_EQ(service.lastSync(), std::nullopt);
    EXPECT_EQ(texts(clips.items()), QStringList{QStringLiteral("local")});

    // Every later pass reads it again (nothing is taken as settled) and fails again.
    sharedFolder.advance(90);
    service.syncNow();
    ASSERT_TRUE(passed(2));
    EXPECT_EQ(sharedFolder.reads(), 2);
    EXPECT_EQ(sharedFolder.content(), before);
}

INSTANTIATE_TEST_SUITE_P(
    SyncService, UnusableSharedFile,
    ::testing::Values(
        BadFile{"Damaged", [](FakeSyncFolder &f) { f.setContent(QByteArray("{\"version\":1,\"items\":[{\"id\"")); },
                "已损坏"},
        BadFile{"EmptyFileOfASyncToolsConflict", [](FakeSyncFolder &f) { f.setContent(QByteArray()); }, "已损坏"},
        BadFile{"NewerVersion",
                [](FakeSyncFolder &f) {
                    f.setContent(QByteArray("{\"version\":2,\"items\":[],\"deletions\":[],\"savedAt\":1}"));
                },
                "更新版本"},
        BadFile{"Unreadable",
                [](FakeSyncFolder &f) {
                    f.setContent(QByteArray("{}"));
                    f.failReads(QStringLiteral("没有权限"));
                },
                "没有权限"},
        BadFile{"TooLarge",
                [](FakeSyncFolder &f) { f.setContent(QByteArray(int(HistoryStorage::readLimit), ' ')); }, "100 MB"}),
    [](const ::testing::TestParamInfo<BadFile> &info) { return std::string(info.param.name); });

TEST_F(SyncServiceTest, AFailedWriteKeepsTheTombstonesAndReports)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("one"))});
    sharedFolder.failWrites(QStringLiteral("磁盘空间不足"));
    ICloudSyncService &service = startSync(clips);
    clips.deleteItem(clips.items().first());
    ASSERT_TRUE(passed());
    EXPECT_TRUE(service.status().message().contains(QStringLiteral("磁盘空间不足")));
    EXPECT_EQ(service.tombstones().size(), 1);
    EXPECT_FALSE(sharedFolder.content().has_value());
}

TEST_F(SyncServiceTest, DeletionsAreRecordedAtOneMomentAndWrittenToTheTombstoneFile)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("a")), here(QStringLiteral("b")), here(QStringLiteral("c"))});
    ICloudSyncService &service = startSync(clips, false);
    clips.clear(false);
    ASSERT_EQ(service.tombstones().size(), 3);
    const QList<Deletion> deletions = service.tombstones().toDeletions();
    EXPECT_TRUE(std::all_of(deletions.cbegin(), deletions.cend(),
                            [this](const Deletion &d) { return d.at == sharedFolder.now() && !d.content.isEmpty(); }));

    service.waitForFiles();
    QFile file(tombstonePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const JsonListDecoding<Deletion> stored = Deletion::decodeList(file.readAll());
    EXPECT_EQ(stored.items.size(), 3);
    EXPECT_EQ(QFile::permissions(tombstonePath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A second deletion of the same id takes the new date.
    ClipItem first = here(QStringLiteral("a"));
    first.id = deletions.first().id;
    sharedFolder.advance(10);
    service.recordDeletions({first});
    EXPECT_EQ(service.tombstones().value(first.id)->at, sharedFolder.now());

    // Read back at the next start; tombstones recorded with sync off travel once it is on.
    sync.reset();
    ICloudSyncService &again = startSync(clips, true);
    EXPECT_EQ(again.tombstones().size(), 3);
    ASSERT_TRUE(passed());
    EXPECT_EQ(shared()->deletions.size(), 3);
}

// The service reads its files off the main thread at launch: what the user deletes, and
// what the limits take with a decided mark, before they are in joins what they held,
// in memory and in the files written meanwhile, and the first pass carries both.
TEST_F(SyncServiceTest, WhatIsRecordedWhileTheFilesAreReadJoinsWhatTheyHeld)
{
    const Deletion earlier{QUuid::createUuid(), sharedFolder.now().addSecs(-60),
                           SyncMerge::contentKey(here(QStringLiteral("deleted last week"))), {}};
    writeTestFile(tombstonePath, Deletion::encodeList({earlier}));
    ClipMarks unpinned;
    unpinned.pinnedChangedAt = sharedFolder.now().addSecs(-60);
    const QString departedBefore = SyncMerge::contentKey(here(QStringLiteral("unpinned before")));
    writeTestFile(QDir(folder.path()).filePath(QStringLiteral("departed.json")),
                  DepartedMark::encodeList({DepartedMark{departedBefore, unpinned}}));

    ClipboardStore &clips = storeWith({here(QStringLiteral("a")), here(QStringLiteral("b"))});
    ICloudSyncService &service = startSync(clips);
    // No event has run since start(): the files are not taken in yet.
    clips.deleteItem(clips.items().first());
    const QString departedNow = SyncMerge::contentKey(here(QStringLiteral("unpinned now")));
    service.recordDeparted(departedNow, unpinned);

    // The saves asked for meanwhile keep what the files held.
    service.waitForFiles();
    QFile file(tombstonePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(Deletion::decodeList(file.readAll()).items.size(), 2);
    QFile departedFile(service.departedPath());
    ASSERT_TRUE(departedFile.open(QIODevice::ReadOnly));
    QStringList departedStored;
    for (const DepartedMark &mark : DepartedMark::decodeList(departedFile.readAll()).items)
        departedStored.append(mark.content);
    departedStored.sort();
    QStringList departedExpected{departedBefore, departedNow};
    departedExpected.sort();
    EXPECT_EQ(departedStored, departedExpected);

    EXPECT_EQ(service.tombstones().size(), 2);
    EXPECT_TRUE(service.tombstones().contains(earlier.id));
    EXPECT_EQ(service.departed().size(), 2);
    EXPECT_FALSE(service.computer().isNull());
    ASSERT_TRUE(passed());
    EXPECT_EQ(shared()->deletions.size(), 2);
}

// A long-used tombstone file takes a while to write: the history without a deleted clip
// waits for it, so that a kill in between never leaves the history without the clip
// and the tombstone file without its deletion (the clip would come back from the
// shared file at the next start).
TEST_F(SyncServiceTest, TheHistoryWithoutADeletedClipLandsAfterItsTombstone)
{
    QList<Deletion> longGone;
    for (int i = 0; i < 100'000; ++i)
        longGone.append(Deletion{QUuid::createUuid(), sharedFolder.now().addSecs(-86'400), {}, {}});
    writeTestFile(tombstonePath, Deletion::encodeList(longGone));
    const ClipItem first = here(QStringLiteral("delete me first"), 200);
    const ClipItem second = here(QStringLiteral("delete me next"), 300);
    ClipboardStore &clips = storeWith({here(QStringLiteral("keep")), first, second});
    ICloudSyncService &service = startSync(clips, false);
    clips.history()->beforeWrite = service.filesLanded();
    const auto tombstoneFileHolds = [this](const QUuid &id) {
        QFile file(tombstonePath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<Deletion> stored = Deletion::decodeList(file.readAll()).items;
        return std::any_of(stored.cbegin(), stored.cend(), [&id](const Deletion &d) { return d.id == id; });
    };

    // Right after the wait, whatever the time the write took.
    service.recordDeletions({first});
    service.filesLanded()();
    EXPECT_TRUE(tombstoneFileHolds(first.id));

    // And the history's own write waits for it.
    clips.deleteItem(second);
    ASSERT_TRUE(waitUntil([this] { return texts(historyOnDisk()).size() == 2; }, 10'000));
    EXPECT_TRUE(tombstoneFileHolds(second.id));
}

TEST_F(SyncServiceTest, AClipDeletedDuringAPassDoesNotComeBack)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("keep")), here(QStringLiteral("delete me"), 200)});
    Gate gate;
    startSync(clips, true, gate.hook());
    ASSERT_TRUE(gate.reached());
    // The pass works on a snapshot that still holds the clip.
    const ClipItem doomed = clips.items()[1];
    clips.deleteItem(doomed);
    gate.open();
    ASSERT_TRUE(passed());
    EXPECT_EQ(texts(clips.items()), QStringList{QStringLiteral("keep")});
    EXPECT_TRUE(sync->tombstones().contains(doomed.id));

    // The next pass carries the deletion to the shared file.
    sync->afterFirstRead = nullptr;
    sync->syncNow();
    ASSERT_TRUE(passed(2));
    EXPECT_EQ(sharedTexts(), QStringList{QStringLiteral("keep")});
    ASSERT_EQ(shared()->deletions.size(), 1);
    EXPECT_EQ(shared()->deletions[0].id, doomed.id);
}

// The pass brings another computer's deletion while the user deletes here: both stay,
// here and in the tombstone file, and the next pass carries both.
TEST_F(SyncServiceTest, ADeletionDuringAPassThatBringsOthersKeepsBoth)
{
    const ClipItem deletedThere = here(QStringLiteral("deleted there"), 500);
    const ClipItem doomed = here(QStringLiteral("delete me"), 200);
    ClipboardStore &clips = storeWith({here(QStringLiteral("keep")), doomed, deletedThere});
    Tombstones deleted;
    deleted.add({deletedThere.id, sharedFolder.now().addSecs(-30), {}, {}});
    shareFromElsewhere({}, deleted);
    Gate gate;
    startSync(clips, true, gate.hook());
    ASSERT_TRUE(gate.reached());
    clips.deleteItem(doomed);
    gate.open();
    ASSERT_TRUE(passed());
    EXPECT_EQ(texts(clips.items()), QStringList{QStringLiteral("keep")});
    const QSet<QUuid> both{doomed.id, deletedThere.id};
    const auto ids = [](const QList<Deletion> &deletions) {
        QSet<QUuid> result;
        for (const Deletion &deletion : deletions)
            result.insert(deletion.id);
        return result;
    };
    EXPECT_EQ(ids(sync->tombstones().toDeletions()), both);
    sync->waitForFiles();
    QFile file(tombstonePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ids(Deletion::decodeList(file.readAll()).items), both);

    sync->afterFirstRead = nullptr;
    sync->syncNow();
    ASSERT_TRUE(passed(2));
    EXPECT_EQ(ids(shared()->deletions), both);
}

// The pass's history is made from the one it started with; one copied into meanwhile
// is merged again on its return, from what the pass made, with both sides kept.
TEST_F(SyncServiceTest, AClipCopiedDuringAPassStaysAndTheirsStillArrive)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("mine"), 300)});
    ClipItem pinnedThere = elsewhere(QStringLiteral("pinned there"), 200);
    pinnedThere.pinned = true;
    pinnedThere.setPinnedChangedAt(sharedFolder.now().addSecs(-100));
    shareFromElsewhere({elsewhere(QStringLiteral("theirs"), 100), pinnedThere});
    Gate gate;
    startSync(clips, true, gate.hook());
    ASSERT_TRUE(gate.reached());
    clips.add(storedTextClip(QStringLiteral("copied meanwhile")));
    gate.open();
    ASSERT_TRUE(passed());
    EXPECT_EQ(sync->status(), SyncStatus::done(2));
    EXPECT_EQ(texts(clips.items()), (QStringList{QStringLiteral("copied meanwhile"), QStringLiteral("theirs"),
                                                 QStringLiteral("pinned there"), QStringLiteral("mine")}));
    EXPECT_TRUE(clips.items()[2].pinned);

    // The next pass carries the new clip out, and then both sides agree.
    sync->afterFirstRead = nullptr;
    sync->syncNow();
    ASSERT_TRUE(passed(2));
    EXPECT_EQ(sharedTexts(), texts(clips.items()));
}

// Whatever the user does while a pass reads the history holds once the pass's result is
// taken in: copies (more than the room kept before the first clip), a copy again, a
// deletion, each mark, a copy into a full history (the oldest clip goes) and a copy in the
// pass after one that brought clips; what the pass brought arrives, and the next pass
// carries it all to the shared file as the history file holds it.
struct ChangeDuringPass {
    const char *name;
    void (*change)(ClipboardStore &clips);
    QStringList expected;
    // Each clip's marks, as "<text> pinned", "<text> favourite" or "<text> grouped".
    QStringList marks;
    // The pass is the second: the first brought "theirs", the second brings "theirs too".
    bool afterAPassThatBroughtClips = false;
};

QStringList marksOf(const QList<ClipItem> &items)
{
    QStringList marks;
    for (const ClipItem &clip : items) {
        const QString text = clip.text.value_or(QString());
        if (clip.pinned)
            marks.append(text + QStringLiteral(" pinned"));
        if (clip.favorite().value_or(false))
            marks.append(text + QStringLiteral(" favourite"));
        if (clip.groupID())
            marks.append(text + QStringLiteral(" grouped"));
    }
    return marks;
}

ClipItem clipWithText(const ClipboardStore &clips, const QString &text)
{
    const QList<ClipItem> items = clips.items();
    const auto found = std::find_if(items.cbegin(), items.cend(), [&text](const ClipItem &c) { return c.text == text; });
    return found == items.cend() ? ClipItem() : *found;
}

QStringList copiesNewestFirst(int count)
{
    QStringList copies;
    for (int i = count - 1; i >= 0; --i)
        copies.append(QStringLiteral("copy %1").arg(i));
    return copies;
}

const ChangeDuringPass changesDuringPass[] = {
    {"ACopy", [](ClipboardStore &clips) { clips.add(storedTextClip(QStringLiteral("copy 0"))); },
     {QStringLiteral("copy 0"), QStringLiteral("theirs"), QStringLiteral("mine"), QStringLiteral("older")}, {}},
    {"ManyCopies",
     [](ClipboardStore &clips) {
         for (int i = 0; i < 300; ++i)
             clips.add(storedTextClip(QStringLiteral("copy %1").arg(i)));
     },
     copiesNewestFirst(300) + QStringList{QStringLiteral("theirs"), QStringLiteral("mine"), QStringLiteral("older")}, {}},
    {"ACopyAgain", [](ClipboardStore &clips) { clips.add(storedTextClip(QStringLiteral("older"))); },
     {QStringLiteral("older"), QStringLiteral("theirs"), QStringLiteral("mine")}, {}},
    {"ADeletion", [](ClipboardStore &clips) { clips.deleteItem(clipWithText(clips, QStringLiteral("mine"))); },
     {QStringLiteral("theirs"), QStringLiteral("older")}, {}},
    {"APin", [](ClipboardStore &clips) { clips.togglePin(clipWithText(clips, QStringLiteral("older"))); },
     {QStringLiteral("theirs"), QStringLiteral("mine"), QStringLiteral("older")}, {QStringLiteral("older pinned")}},
    {"AFavourite", [](ClipboardStore &clips) { clips.toggleFavorite(clipWithText(clips, QStringLiteral("older"))); },
     {QStringLiteral("theirs"), QStringLiteral("mine"), QStringLiteral("older")}, {QStringLiteral("older favourite")}},
    {"AMoveIntoAGroup",
     [](ClipboardStore &clips) {
         ClipGroup group;
         group.name = QStringLiteral("工作");
         clips.saveGroup(group);
         clips.move(clipWithText(clips, QStringLiteral("mine")), group);
     },
     {QStringLiteral("theirs"), QStringLiteral("mine"), QStringLiteral("older")}, {QStringLiteral("mine grouped")}},
    // The history at its limit: the copy drops the oldest clip, and the pass's result,
    // within the same limit, keeps the copy and what arrived.
    {"ACopyIntoAFullHistory",
     [](ClipboardStore &clips) {
         clips.preferences().setHistoryLimit(2);
         clips.add(storedTextClip(QStringLiteral("copy 0")));
     },
     {QStringLiteral("copy 0"), QStringLiteral("theirs")}, {}},
    // The history taken from the first pass keeps no room before its first clip.
    {"ACopyInThePassAfterOneThatBroughtClips",
     [](ClipboardStore &clips) { clips.add(storedTextClip(QStringLiteral("copy 0"))); },
     {QStringLiteral("copy 0"), QStringLiteral("theirs too"), QStringLiteral("theirs"), QStringLiteral("mine"),
      QStringLiteral("older")},
     {},
     true},
    {"ADeletionAndAFavouriteInThePassAfterOneThatBroughtClips",
     [](ClipboardStore &clips) {
         clips.deleteItem(clipWithText(clips, QStringLiteral("theirs")));
         clips.toggleFavorite(clipWithText(clips, QStringLiteral("mine")));
     },
     {QStringLiteral("theirs too"), QStringLiteral("mine"), QStringLiteral("older")}, {QStringLiteral("mine favourite")},
     true},
    {"ACopyThenItsDeletionAndAPin",
     [](ClipboardStore &clips) {
         clips.add(storedTextClip(QStringLiteral("copy 0")));
         clips.add(storedTextClip(QStringLiteral("copy 1")));
         clips.deleteItem(clipWithText(clips, QStringLiteral("copy 0")));
         clips.togglePin(clipWithText(clips, QStringLiteral("mine")));
     },
     {QStringLiteral("copy 1"), QStringLiteral("theirs"), QStringLiteral("mine"), QStringLiteral("older")},
     {QStringLiteral("mine pinned")}},
};

class SyncChangeDuringPassTest : public SyncServiceTest, public testing::WithParamInterface<ChangeDuringPass> {};

TEST_P(SyncChangeDuringPassTest, HoldsOnceThePassIsTakenIn)
{
    const ChangeDuringPass &c = GetParam();
    preferences.setHistoryLimit(1000);
    ClipboardStore &clips = storeWith({here(QStringLiteral("mine"), 300), here(QStringLiteral("older"), 400)});
    shareFromElsewhere({elsewhere(QStringLiteral("theirs"), 100)});
    Gate gate;
    int passes = 1;
    if (c.afterAPassThatBroughtClips) {
        startSync(clips);
        ASSERT_TRUE(passed());
        ASSERT_EQ(texts(clips.items()),
                  (QStringList{QStringLiteral("theirs"), QStringLiteral("mine"), QStringLiteral("older")}));
        std::optional<SyncPayload> payload = shared();
        ASSERT_TRUE(payload);
        payload->items.prepend(elsewhere(QStringLiteral("theirs too"), 50));
        sharedFolder.setContent(payload->encode());
        sync->afterFirstRead = gate.hook();
        sync->syncNow();
        ++passes;
    } else {
        startSync(clips, true, gate.hook());
    }
    ASSERT_TRUE(gate.reached());
    c.change(clips);
    gate.open();
    ASSERT_TRUE(passed(passes));
    EXPECT_EQ(sync->status(), SyncStatus::done(1));
    EXPECT_EQ(texts(clips.items()), c.expected);
    EXPECT_EQ(marksOf(clips.items()), c.marks);
    for (qsizetype i = 1; i < clips.items().size(); ++i)
        EXPECT_GT(clips.items().at(i - 1).createdAt, clips.items().at(i).createdAt) << i;

    sync->afterFirstRead = nullptr;
    sync->syncNow();
    ASSERT_TRUE(passed(passes + 1));
    EXPECT_EQ(sharedTexts(), c.expected);
    EXPECT_EQ(texts(clips.items()), c.expected);
    EXPECT_EQ(marksOf(clips.items()), c.marks);
    clips.flushHistory();
    EXPECT_EQ(texts(historyOnDisk()), c.expected);
    EXPECT_EQ(marksOf(historyOnDisk()), c.marks);
}

INSTANTIATE_TEST_SUITE_P(Changes, SyncChangeDuringPassTest, testing::ValuesIn(changesDuringPass),
                         [](const testing::TestParamInfo<ChangeDuringPass> &info) { return std::string(info.param.name); });

// The history changes again while a pass's result is merged with a copy made during the
// pass (off the main thread): the merge is tried again with the history as it is then,
// and after a few tries done at once, so that the pass always ends. Whatever the user did
// meanwhile holds, what the pass brought (a clip, a deletion from elsewhere) arrives, and
// the next pass carries it all to the shared file.
struct ChangeWhileMerging {
    const char *name;
    // Runs on the main thread at each try (from 1) of merging again.
    void (*change)(ClipboardStore &clips, int attempt);
    int expectedTries;
    QStringList expected;
};

void copy(ClipboardStore &clips, const QString &text)
{
    clips.add(storedTextClip(text));
}

const QStringList broughtAndKept{QStringLiteral("theirs"), QStringLiteral("mine")};

const ChangeWhileMerging changesWhileMerging[] = {
    {"NothingMore", [](ClipboardStore &, int) {}, 1, QStringList{QStringLiteral("copied during the pass")} + broughtAndKept},
    {"ACopyDuringTheFirstTry",
     [](ClipboardStore &clips, int attempt) {
         if (attempt == 1)
             copy(clips, QStringLiteral("copied while merging"));
     },
     2, QStringList{QStringLiteral("copied while merging"), QStringLiteral("copied during the pass")} + broughtAndKept},
    {"ADeletionDuringTheFirstTry",
     [](ClipboardStore &clips, int attempt) {
         const QList<ClipItem> items = clips.items();
         const auto mine = std::find_if(items.cbegin(), items.cend(),
                                        [](const ClipItem &clip) { return clip.text == QStringLiteral("mine"); });
         if (attempt == 1 && mine != items.cend())
             clips.deleteItem(*mine);
     },
     2, QStringList{QStringLiteral("copied during the pass"), QStringLiteral("theirs")}},
    // A user copying steadily: the last try's result is merged on the main thread.
    {"ACopyAtEveryTry", [](ClipboardStore &clips, int attempt) { copy(clips, QStringLiteral("steady %1").arg(attempt)); },
     ICloudSyncService::maximumMergesAgain,
     QStringList{QStringLiteral("steady 3"), QStringLiteral("steady 2"), QStringLiteral("steady 1"),
                 QStringLiteral("copied during the pass")}
         + broughtAndKept},
};
static_assert(ICloudSyncService::maximumMergesAgain == 3, "the last case names its copies");

class SyncChangeWhileMergingTest : public SyncServiceTest, public testing::WithParamInterface<ChangeWhileMerging> {};

TEST_P(SyncChangeWhileMergingTest, NothingIsLostAndThePassEnds)
{
    const ChangeWhileMerging &c = GetParam();
    ClipboardStore &clips = storeWith({here(QStringLiteral("mine"), 300), here(QStringLiteral("gone there"), 400)});
    Tombstones deleted;
    deleted.add({clips.items().at(1).id, sharedFolder.now().addSecs(-30), {}, {}});
    shareFromElsewhere({elsewhere(QStringLiteral("theirs"), 100)}, deleted);
    Gate gate;
    startSync(clips, true, gate.hook());
    std::atomic<int> tries = 0;
    sync->whileMergingAgain = [&clips, &tries, change = c.change] {
        const int attempt = ++tries;
        QMetaObject::invokeMethod(&clips, [&clips, change, attempt] { change(clips, attempt); }, Qt::BlockingQueuedConnection);
    };
    ASSERT_TRUE(gate.reached());
    copy(clips, QStringLiteral("copied during the pass"));
    gate.open();
    ASSERT_TRUE(passed());
    EXPECT_EQ(tries.load(), c.expectedTries);
    EXPECT_FALSE(sync->syncing());
    EXPECT_EQ(sync->status(), SyncStatus::done(1));
    EXPECT_EQ(texts(clips.items()), c.expected);
    // Each copy is dated after everything that was here when it was made.
    for (qsizetype i = 1; i < clips.items().size(); ++i)
        EXPECT_GT(clips.items().at(i - 1).createdAt, clips.items().at(i).createdAt) << i;

    sync->afterFirstRead = nullptr;
    sync->whileMergingAgain = nullptr;
    sync->syncNow();
    ASSERT_TRUE(passed(2));
    EXPECT_EQ(sharedTexts(), c.expected);
    EXPECT_EQ(texts(clips.items()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, SyncChangeWhileMergingTest, testing::ValuesIn(changesWhileMerging),
                         [](const testing::TestParamInfo<ChangeWhileMerging> &info) { return std::string(info.param.name); });

// Each computer passes once, in this order, for `rounds` rounds.
bool passEach(std::initializer_list<Computer *> computers, int rounds = 2)
{
    for (int i = 0; i < rounds; ++i) {
        for (Computer *computer : computers) {
            if (!computer->pass())
                return false;
        }
    }
    return true;
}

// Three computers at limit 10; the third one's clock is three hours ahead (its copies
// are dated so) and fills every history. A copy on the first then stays there and
// reaches both others, the third letting its own oldest copy go; a copy the others have
// not seen when ten more copies of the fast clock arrive stays too; the shared file
// holds only what the computers keep; and once they agree, nothing is written.
TEST_F(SyncServiceTest, AFreshCopyStaysAndTravelsWhileAnotherClockIsAheadAtTheLimit)
{
    Computer a(sharedFolder, {}, 10);
    Computer b(sharedFolder, {}, 10);
    Computer c(sharedFolder, {}, 10);
    const auto ahead = [this](const QString &text, int i) { return elsewhere(text, -3 * 3600 - i); };
    for (int i = 0; i < 10; ++i)
        c.store->add(ahead(QStringLiteral("ahead %1").arg(i), i));
    ASSERT_TRUE(passEach({&c, &a, &b}));
    ASSERT_TRUE(b.holds(QStringLiteral("ahead 0")));

    a.store->add(here(QStringLiteral("fresh on a"), 0));
    ASSERT_TRUE(a.pass());
    EXPECT_TRUE(a.holds(QStringLiteral("fresh on a")));
    ASSERT_TRUE(passEach({&c, &b, &a}));
    for (const Computer *computer : {&a, &b, &c}) {
        EXPECT_TRUE(computer->holds(QStringLiteral("fresh on a")));
        EXPECT_FALSE(computer->holds(QStringLiteral("ahead 0")));
        EXPECT_EQ(texts(computer->store->items()), sharedTexts());
    }

    // B copies; C copies ten more before B's pass: B's copy is dated after them there.
    b.store->add(here(QStringLiteral("before theirs arrived"), 0));
    for (int i = 0; i < 10; ++i)
        c.store->add(ahead(QStringLiteral("ahead again %1").arg(i), 100 + i));
    ASSERT_TRUE(c.pass());
    ASSERT_TRUE(b.pass());
    EXPECT_TRUE(b.holds(QStringLiteral("before theirs arrived")));
    EXPECT_EQ(b.store->items().size(), 10);
    ASSERT_TRUE(passEach({&a, &c, &b}));
    for (const Computer *computer : {&a, &b, &c}) {
        EXPECT_EQ(computer->store->items().first().text, QStringLiteral("before theirs arrived"));
        EXPECT_EQ(texts(computer->store->items()), sharedTexts());
    }

    const int writes = sharedFolder.writes();
    ASSERT_TRUE(passEach({&a, &b, &c}, 3));
    EXPECT_EQ(sharedFolder.writes(), writes) << "computers that agree keep writing";
}

// A copy made while a pass brings ten clips of a clock three hours ahead into a full
// history stays: it is dated after them when the pass's history is taken in.
TEST_F(SyncServiceTest, AClipCopiedDuringAPassThatFillsTheHistoryStays)
{
    preferences.setHistoryLimit(10);
    ClipboardStore &clips = storeWith({here(QStringLiteral("mine"), 300)});
    ASSERT_TRUE(waitUntil([&clips] { return clips.limits().count == 10; }));
    QList<ClipItem> ahead;
    for (int i = 0; i < 10; ++i)
        ahead.append(elsewhere(QStringLiteral("ahead %1").arg(i), -3 * 3600 - i));
    shareFromElsewhere(ahead);
    Gate gate;
    startSync(clips, true, gate.hook());
    ASSERT_TRUE(gate.reached());
    clips.add(here(QStringLiteral("copied meanwhile"), 0));
    gate.open();
    ASSERT_TRUE(passed());
    EXPECT_EQ(clips.items().first().text, QStringLiteral("copied meanwhile"));
    EXPECT_EQ(clips.items().size(), 10);

    sync->afterFirstRead = nullptr;
    sync->syncNow();
    ASSERT_TRUE(passed(2));
    EXPECT_EQ(sharedTexts().first(), QStringLiteral("copied meanwhile"));
}

TEST_F(SyncServiceTest, AFileReplacedBetweenReadAndWriteLosesNeitherSide)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("mine"))});
    shareFromElsewhere({elsewhere(QStringLiteral("theirs before"), 600)});
    const ClipItem arrived = elsewhere(QStringLiteral("theirs meanwhile"), 30);
    SyncPayload replaced;
    replaced.items = {elsewhere(QStringLiteral("theirs before"), 600), arrived};
    replaced.savedAt = sharedFolder.now();
    // A sync tool brings the other computer's newer file right after our first read.
    sharedFolder.setAfterRead([this, bytes = replaced.encode()](int read) {
        if (read == 1)
            sharedFolder.setContent(bytes);
    });
    ICloudSyncService &service = startSync(clips);
    ASSERT_TRUE(passed());
    EXPECT_EQ(service.status(), SyncStatus::done(2));
    EXPECT_EQ(sharedFolder.reads(), 2);
    EXPECT_EQ(sharedTexts(), (QStringList{QStringLiteral("theirs meanwhile"), QStringLiteral("mine"),
                                          QStringLiteral("theirs before")}));
    EXPECT_EQ(texts(clips.items()), sharedTexts());
}

TEST_F(SyncServiceTest, AFileThatKeepsChangingFailsAfterThreeTries)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("mine"))});
    sharedFolder.setAfterRead([this](int read) {
        SyncPayload theirs;
        theirs.items = {elsewhere(QStringLiteral("theirs %1").arg(read))};
        theirs.savedAt = sharedFolder.now();
        sharedFolder.setContent(theirs.encode());
    });
    ICloudSyncService &service = startSync(clips);
    ASSERT_TRUE(passed());
    EXPECT_EQ(sharedFolder.reads(), SyncPass::maximumAttempts);
    EXPECT_EQ(sharedFolder.writes(), 0);
    EXPECT_TRUE(service.status().message().contains(QStringLiteral("一再被其他程序改动")));
    EXPECT_EQ(sharedTexts(), QStringList{QStringLiteral("theirs 3")}); // the last version stands
}

TEST_F(SyncServiceTest, AnIdlePassReadsNothingUntilSomethingChanges)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("one"))});
    ICloudSyncService &service = startSync(clips);
    ASSERT_TRUE(passed());
    ASSERT_EQ(sharedFolder.reads(), 1);
    ASSERT_EQ(sharedFolder.writes(), 1);

    sharedFolder.advance(90);
    service.syncNow();
    ASSERT_TRUE(passed(2));
    EXPECT_EQ(sharedFolder.reads(), 1);
    EXPECT_EQ(sharedFolder.writes(), 1);
    EXPECT_EQ(service.status(), SyncStatus::done(0));
    EXPECT_EQ(service.lastSync(), sharedFolder.now());

    // A copy here: read and written again.
    clips.add(storedTextClip(QStringLiteral("two")));
    service.syncNow();
    ASSERT_TRUE(passed(3));
    EXPECT_EQ(sharedFolder.reads(), 2);
    EXPECT_EQ(sharedTexts().size(), 2);

    // Another computer's write: read again.
    shareFromElsewhere({elsewhere(QStringLiteral("three"), 1)});
    service.syncNow();
    ASSERT_TRUE(passed(4));
    EXPECT_EQ(sharedFolder.reads(), 3);
    EXPECT_EQ(service.status(), SyncStatus::done(1));

    // A deletion here: read again.
    service.syncNow();
    ASSERT_TRUE(passed(5));
    const int reads = sharedFolder.reads();
    clips.deleteItem(clips.items().first());
    service.syncNow();
    ASSERT_TRUE(passed(6));
    EXPECT_EQ(sharedFolder.reads(), reads + 1);
}

// Two computers that hold the same clips: each finds the other's version of the file
// already holding its merge and leaves it, instead of rewriting it for ever in turn.
TEST_F(SyncServiceTest, AFileThatAlreadyHoldsTheMergeIsLeftAsItIs)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("one")), here(QStringLiteral("two"), 300)});
    ICloudSyncService &service = startSync(clips);
    ASSERT_TRUE(passed());
    ASSERT_EQ(sharedFolder.writes(), 1);

    // The other computer took both in and wrote the same history, at a later time.
    SyncPayload sameHistory = *shared();
    sharedFolder.advance(90);
    sameHistory.savedAt = sharedFolder.now();
    sharedFolder.setContent(sameHistory.encode());
    const int reads = sharedFolder.reads();
    service.syncNow();
    ASSERT_TRUE(passed(2));
    EXPECT_EQ(sharedFolder.reads(), reads + 1);
    EXPECT_EQ(sharedFolder.writes(), 1);
    EXPECT_EQ(service.status(), SyncStatus::done(0));
    EXPECT_EQ(service.lastSync(), sharedFolder.now());

    // That version is now the one this computer knows: the next tick reads nothing.
    service.syncNow();
    ASSERT_TRUE(passed(3));
    EXPECT_EQ(sharedFolder.reads(), reads + 1);

    // A file that differs in anything (here a pin) is written again.
    sameHistory.items[0].pinned = true;
    sharedFolder.setContent(sameHistory.encode());
    service.syncNow();
    ASSERT_TRUE(passed(4));
    EXPECT_EQ(sharedFolder.writes(), 1); // the pin is taken over; the file holds it already
    clips.togglePin(clips.items()[1]);
    service.syncNow();
    ASSERT_TRUE(passed(5));
    EXPECT_EQ(sharedFolder.writes(), 2);
}

TEST_F(SyncServiceTest, APassForAFolderNoLongerChosenIsNotApplied)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("mine"))});
    shareFromElsewhere({elsewhere(QStringLiteral("old folder's clip"))});
    Gate gate;
    startSync(clips, true, gate.hook());
    ASSERT_TRUE(gate.reached());
    sharedFolder.setProblem(SyncFolder::Location::Problem::notFound);
    preferences.setSyncFolder(QStringLiteral("/media/elsewhere"));
    ASSERT_TRUE(waitUntil([this] { return sync->status().kind() == SyncStatus::Case::failed; }));
    gate.open();
    ASSERT_TRUE(passed());
    EXPECT_EQ(texts(clips.items()), QStringList{QStringLiteral("mine")});
    EXPECT_EQ(sync->status().kind(), SyncStatus::Case::failed);
}

TEST_F(SyncServiceTest, TombstonesExpireAfterThirtyDaysTheKnownLimit)
{
    // This computer deleted a clip; another was offline for longer than a tombstone
    // lives. When it comes back, the clip it still holds comes back too.
    const ClipItem old = here(QStringLiteral("deleted long ago"), 40 * 86'400);
    ClipboardStore &clips = storeWith({here(QStringLiteral("kept"))});
    ICloudSyncService &service = startSync(clips, false);
    service.recordDeletions({old});
    sharedFolder.advance(SyncMerge::tombstoneLifetimeSeconds);
    shareFromElsewhere({old});
    preferences.setICloudSync(true);
    ASSERT_TRUE(passed());
    EXPECT_TRUE(texts(clips.items()).contains(QStringLiteral("deleted long ago")));
    EXPECT_TRUE(service.tombstones().isEmpty());
    EXPECT_TRUE(shared()->deletions.isEmpty());
}

TEST_F(SyncServiceTest, ATombstoneFileIsReadAsFarAsItCanBeAndKeptAsideBeforeItIsReplaced)
{
    const QUuid id = QUuid::createUuid();
    const QString text = QStringLiteral("[{\"id\":\"%1\",\"at\":%2},{\"id\":\"%1\",\"at\":%3},{\"id\":\"bad\",\"at\":1}]")
                             .arg(UuidText::toString(id))
                             .arg(QString::number(ReferenceDate::toSeconds(sharedFolder.now().addSecs(-20)), 'f', 3))
                             .arg(QString::number(ReferenceDate::toSeconds(sharedFolder.now().addSecs(-10)), 'f', 3));
    QFile file(tombstonePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    ClipboardStore &clips = storeWith({});
    ICloudSyncService &service = startSync(clips, false);
    ASSERT_EQ(service.tombstones().size(), 1);
    EXPECT_EQ(service.tombstones().value(id)->at, sharedFolder.now().addSecs(-10));
    service.recordDeletions({here(QStringLiteral("gone"))});
    service.waitForFiles();
    const QStringList copies = QDir(folder.path()).entryList({QStringLiteral("deletions.json.corrupt-*")});
    ASSERT_EQ(copies.size(), 1);
    QFile copy(QDir(folder.path()).filePath(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), text.toUtf8());
}

TEST_F(SyncServiceTest, TestsMayShortenTheInterval)
{
    qputenv(ICloudSyncService::intervalVariable, "250");
    ICloudSyncService shortened(preferences, sharedFolder, tombstonePath);
    EXPECT_EQ(shortened.intervalMs(), 250);
    qputenv(ICloudSyncService::intervalVariable, "10");
    ICloudSyncService tooShort(preferences, sharedFolder, tombstonePath);
    EXPECT_EQ(tooShort.intervalMs(), ICloudSyncService::defaultIntervalMs);
    qunsetenv(ICloudSyncService::intervalVariable);
}

} // namespace

// The merged file is written as it is made: one that would reach the size limit is given
// up part of the way, and the file there stays as it was.
TEST_F(SyncServiceTest, AMergedFileOverTheLimitIsGivenUpAndTheSharedOneKept)
{
    QList<ClipItem> theirs;
    QList<ClipItem> ours;
    for (int i = 0; i < 3000; ++i) {
        theirs.append(elsewhere(QStringLiteral("their clip %1 ").arg(i).repeated(20), 60 + i));
        ours.append(here(QStringLiteral("our clip %1 ").arg(i).repeated(20), 90 + i));
    }
    shareFromElsewhere(theirs);
    const std::optional<QByteArray> before = sharedFolder.content();
    ASSERT_TRUE(before);

    SyncPass::Input input;
    input.local = ours;
    input.file = sharedFolder.locate().file;
    input.now = sharedFolder.now();
    input.sizeLimit = before->size() * 3 / 2; // room for their file, not for both histories
    const SyncPass::Outcome refused = SyncPass::run(input);
    EXPECT_EQ(refused.kind, SyncPass::Outcome::Kind::failed);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, SyncError::Case::mergedTooLarge);
    EXPECT_EQ(sharedFolder.content(), before);
    EXPECT_EQ(sharedFolder.writes(), 0);

    input.sizeLimit = HistoryStorage::readLimit;
    const SyncPass::Outcome written = SyncPass::run(input);
    ASSERT_EQ(written.kind, SyncPass::Outcome::Kind::merged);
    EXPECT_EQ(sharedFolder.writes(), 1);
    const std::optional<SyncPayload> payload = shared();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->items.size(), 6000);
    EXPECT_EQ(payload->items, written.merged);
    // Same state, same bytes.
    SyncPayload again = *payload;
    EXPECT_EQ(again.encode(), *sharedFolder.content());
}

namespace {

// The shared file left by a version that stated nothing held twelve clips; both
// computers keep three. Once both have stated their limits the file holds only what one
// of them keeps, and a clip pinned on one stays although it is older than the rest.
TEST_F(SyncServiceTest, TheSharedFileForgetsWhatNoComputerKeeps)
{
    QList<ClipItem> old;
    for (int i = 0; i < 12; ++i)
        old.append(elsewhere(QStringLiteral("old %1").arg(i), 600 + i * 60));
    shareFromElsewhere(old);
    Computer a(sharedFolder, {}, 3);
    Computer b(sharedFolder, {}, 3);
    ASSERT_TRUE(passInTurn(a, b));
    EXPECT_EQ(sharedTexts(), (QStringList{QStringLiteral("old 0"), QStringLiteral("old 1"), QStringLiteral("old 2")}));
    EXPECT_EQ(texts(a.store->items()), sharedTexts());
    EXPECT_EQ(texts(b.store->items()), sharedTexts());
    EXPECT_EQ(shared()->unknownFields.value(QStringLiteral("computers")).toArray().size(), 2);

    // A clip pinned on one computer and a new copy there both travel and stay in the
    // file, the limits being full.
    b.store->togglePin(b.clip(QStringLiteral("old 2")));
    b.store->add(storedTextClip(QStringLiteral("new on b")));
    ASSERT_TRUE(passInTurn(b, a));
    EXPECT_TRUE(sharedTexts().contains(QStringLiteral("old 2")));
    EXPECT_TRUE(sharedTexts().contains(QStringLiteral("new on b")));
    EXPECT_EQ(sharedTexts().size(), 4);
    EXPECT_TRUE(a.holds(QStringLiteral("new on b")));
    // Agreed: nothing more is written.
    const std::optional<QByteArray> agreed = sharedFolder.content();
    ASSERT_TRUE(passInTurn(a, b));
    EXPECT_EQ(sharedFolder.content(), agreed);
}

// A deletion from a day ahead and one of 9999-12-31 are dated when they arrived: they
// remove the copies made before, and a copy made afterwards stays here and travels.
TEST_F(SyncServiceTest, DeletionsFromBeyondTheClockAreDatedAtTheirArrival)
{
    ClipboardStore &clips = storeWith({here(QStringLiteral("w"), 600), here(QStringLiteral("v"), 600)});
    ICloudSyncService &service = startSync(clips, false);
    clips.lastDeletionOf = [&service](const ClipItem &clip) {
        return service.tombstones().deletedAt(clip.id, SyncMerge::contentKey(clip));
    };
    Tombstones far;
    far.add({QUuid::createUuid(), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
             SyncMerge::contentKey(here(QStringLiteral("w"))), {}});
    far.add({QUuid::createUuid(), sharedFolder.now().addSecs(2 * 86'400), SyncMerge::contentKey(here(QStringLiteral("v"))), {}});
    shareFromElsewhere({}, far);
    preferences.setICloudSync(true);
    ASSERT_TRUE(passed());
    EXPECT_TRUE(clips.items().isEmpty());
    for (const Deletion &d : service.tombstones().toDeletions())
        EXPECT_LE(d.at, sharedFolder.now());

    clips.add(storedTextClip(QStringLiteral("w")));
    clips.add(storedTextClip(QStringLiteral("v")));
    const qsizetype before = passes->count();
    service.syncNow();
    ASSERT_TRUE(waitUntil([&] { return passes->count() > before; }));
    EXPECT_EQ(texts(clips.items()), (QStringList{QStringLiteral("v"), QStringLiteral("w")}));
    EXPECT_EQ(sharedTexts(), (QStringList{QStringLiteral("v"), QStringLiteral("w")}));
    const std::optional<SyncPayload> file = shared();
    ASSERT_TRUE(file);
    for (const Deletion &d : file->deletions)
        EXPECT_LE(d.at, sharedFolder.now()) << "a mark beyond the clock went back into the shared file";
}

// A shared file from a newer version: keys on clips, tombstones and the file that this
// version does not know, a clip of a kind it does not know and a record it cannot read.
// A pass that changes nothing leaves it byte for byte; one that adds a clip keeps all of it.
TEST_F(SyncServiceTest, AFileFromANewerVersionSurvivesAPass)
{
    const QUuid me = QUuid::createUuid();
    writeTestFile(folder.filePath(QStringLiteral("computer-id")), UuidText::toString(me).toLatin1());
    const ClipItem held = elsewhere(QStringLiteral("held"));
    ClipboardStore &clips = storeWith({held});
    const QByteArray fingerprint = ClipItem::digest("held").toLatin1();
    SyncComputer stated;
    stated.id = me;
    stated.limits = clips.limits();
    stated.at = sharedFolder.now().addSecs(-60);
    QJsonObject file = QJsonDocument::fromJson(SyncPayload{1, {held}, {}, stated.at, {}, {}, {}}.encode()).object();
    QJsonArray items = file.value(QStringLiteral("items")).toArray();
    QJsonObject clip = items[0].toObject();
    clip.insert(QStringLiteral("colour"), QStringLiteral("red"));
    items[0] = clip;
    items.append(QJsonObject{{QStringLiteral("id"), UuidText::toString(QUuid::createUuid())},
                             {QStringLiteral("kind"), QStringLiteral("video")},
                             {QStringLiteral("createdAt"), 700000000}});
    items.append(QJsonObject{{QStringLiteral("id"), QString(1 << 20, QLatin1Char('7'))}});
    file.insert(QStringLiteral("items"), items);
    file.insert(QStringLiteral("deletions"),
                QJsonArray{QJsonObject{{QStringLiteral("id"), UuidText::toString(QUuid::createUuid())},
                                       {QStringLiteral("at"), ReferenceDate::toSeconds(sharedFolder.now().addSecs(-30))},
                                       {QStringLiteral("reason"), QStringLiteral("swept")}}});
    file.insert(QStringLiteral("devices"), QJsonArray{QStringLiteral("a")});
    file.insert(SyncComputer::fileKey, QJsonArray{stated.toJson()});
    const QByteArray written = QJsonDocument(file).toJson(QJsonDocument::Compact);
    sharedFolder.setContent(written);

    startSync(clips);
    ASSERT_TRUE(passed());
    EXPECT_EQ(sync->status(), SyncStatus::done(0));
    EXPECT_EQ(sharedFolder.content(), written);
    EXPECT_EQ(clips.items().first().unknownFields().value(QStringLiteral("colour")), QStringLiteral("red"));

    clips.add(storedTextClip(QStringLiteral("new")));
    const qsizetype before = passes->count();
    sync->syncNow();
    ASSERT_TRUE(waitUntil([&] { return passes->count() > before; }));
    ASSERT_NE(sharedFolder.content(), written);
    const QJsonObject after = QJsonDocument::fromJson(*sharedFolder.content()).object();
    const QJsonArray afterItems = after.value(QStringLiteral("items")).toArray();
    EXPECT_EQ(afterItems.size(), 4);
    for (const QJsonValue &record : items) {
        if (record.toObject().value(QStringLiteral("kind")) != QStringLiteral("text")) {
            EXPECT_TRUE(afterItems.contains(record));
        }
    }
    EXPECT_TRUE(std::any_of(afterItems.begin(), afterItems.end(), [](const QJsonValue &v) {
        return v.toObject().value(QStringLiteral("colour")) == QStringLiteral("red");
    }));
    EXPECT_EQ(after.value(QStringLiteral("deletions")), file.value(QStringLiteral("deletions")));
    EXPECT_EQ(after.value(QStringLiteral("devices")), file.value(QStringLiteral("devices")));
}

} // namespace
