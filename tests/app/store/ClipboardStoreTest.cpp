#include "StoreTestSupport.h"

#include "shelfcards/ShelfFilter.h"
#include "support/FileErrorText.h"
#include "sync/SyncMerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"

using namespace storetest;

TEST_F(StoreTest, AddingTheSameContentMovesTheExistingClipToTheTop)
{
    ClipItem marked = storedTextClip(QStringLiteral("same"), 3600);
    marked.pinned = true;
    marked.setFavorite(true);
    marked.setGroupID(QUuid::createUuid());
    marked.source = QStringLiteral("First App");
    ClipboardStore &s = storeWith({storedTextClip(QStringLiteral("newer"), 60), marked});

    ClipItem again = storedTextClip(QStringLiteral("same"));
    again.source = QStringLiteral("Second App");
    s.add(again);

    ASSERT_EQ(s.items().size(), 2);
    const ClipItem top = s.items().first();
    EXPECT_EQ(top.id, marked.id);
    EXPECT_EQ(top.source, QStringLiteral("First App"));
    EXPECT_TRUE(top.pinned);
    EXPECT_EQ(top.favorite(), true);
    EXPECT_EQ(top.groupID(), marked.groupID());
    EXPECT_GT(top.createdAt, QDateTime::currentDateTimeUtc().addSecs(-5));

    // The same bytes as another kind are other content.
    ClipItem files;
    files.kind = ClipItem::Kind::files;
    files.setFilePaths(QStringList{QStringLiteral("same")});
    files.fingerprint = ClipItem::digest("same");
    s.add(files);
    EXPECT_EQ(s.items().size(), 3);
    EXPECT_EQ(s.items().first().kind, ClipItem::Kind::files);
}

TEST_F(StoreTest, TrimKeepsProtectedClipsAndDropsTheOldestOverTheCountLimit)
{
    // A is the newest, E the oldest; C is pinned and D a favourite.
    QList<ClipItem> clips;
    for (int i = 0; i < 5; ++i)
        clips.append(storedTextClip(QString(QChar(u'A' + i)), 60 * (i + 1)));
    clips[2].pinned = true;
    clips[3].setFavorite(true);

    struct Case { qint64 limit; QStringList kept; };
    const Case cases[] = {
        {3, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}},
        {2, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}},
        {0, {QStringLiteral("C"), QStringLiteral("D")}},
        {-5, {QStringLiteral("C"), QStringLiteral("D")}},
    };
    for (const Case &c : cases) {
        preferences.setHistoryLimit(c.limit);
        ClipboardStore &s = storeWith(clips);
        s.applyHeldLimit(); // a limit that removes clips read at start waits for the user
        EXPECT_EQ(texts(s.items()), c.kept) << "limit " << c.limit;
    }

    // A limit of 0 removes even the clip just added; a favourite flag of false protects nothing.
    preferences.setHistoryLimit(0);
    ClipboardStore &s = storeWith({});
    ClipItem notFavourite = storedTextClip(QStringLiteral("new"));
    notFavourite.setFavorite(false);
    s.add(notFavourite);
    EXPECT_TRUE(s.items().isEmpty());
}

TEST_F(StoreTest, ALimitThatCouldNotBeReadKeepsEveryClipUntilTheUserSetsOne)
{
    QList<ClipItem> clips;
    for (int i = 0; i < 150; ++i)
        clips.append(storedTextClip(QStringLiteral("clip %1").arg(i), i + 1));
    writeHistory(clips);
    UserDefaults damaged;
    damaged.set(QStringLiteral("historyLimit"), QStringLiteral("150")); // of another type
    AppPreferences unread(damaged);
    ASSERT_EQ(unread.historyLimit(), 100);
    const QString path = historyPath;
    ClipboardStore s(unread, [path](QString *) { return std::make_unique<HistoryStorage>(path); });
    EXPECT_EQ(s.items().size(), 150);
    s.add(storedTextClip(QStringLiteral("new")));
    EXPECT_EQ(s.items().size(), 151);
    s.flushHistory();
    EXPECT_EQ(historyOnDisk().size(), 151);

    // Once the user sets a limit, it applies.
    unread.setHistoryLimit(120);
    EXPECT_TRUE(waitUntil([&] { return s.items().size() == 120; }, 1000));
}

TEST_F(StoreTest, ALimitThatWouldRemoveClipsReadAtStartIsHeldUntilTheUserAnswers)
{
    // Six clips, newest first; the third pinned. A limit of 2 counts five and drops three.
    QList<ClipItem> clips;
    for (int i = 0; i < 6; ++i)
        clips.append(storedTextClip(QStringLiteral("clip %1").arg(i), 60 * (i + 1)));
    clips[2].pinned = true;
    const QStringList all = texts(clips);
    preferences.setHistoryLimit(2);

    struct Case {
        const char *answer;
        std::function<void(ClipboardStore &)> act;
        QStringList kept;
        qint64 limit;
    };
    const Case cases[] = {
        {"delete", [](ClipboardStore &s) { s.applyHeldLimit(); },
         {QStringLiteral("clip 0"), QStringLiteral("clip 1"), QStringLiteral("clip 2")}, 2},
        {"cancel", [](ClipboardStore &s) { s.raiseHeldLimit(); }, all, 5},
        // The settings' own question reckoned what this removes without the held limit.
        {"a limit set meanwhile", [this](ClipboardStore &) { preferences.setHistoryLimit(4); },
         {QStringLiteral("clip 0"), QStringLiteral("clip 1"), QStringLiteral("clip 2"), QStringLiteral("clip 3"),
          QStringLiteral("clip 4")}, 4},
    };
    for (const Case &c : cases) {
        preferences.setHistoryLimit(2);
        ClipboardStore &s = storeWith(clips);
        QSignalSpy ended(&s, &ClipboardStore::limitHoldEnded);
        // Nothing went, in memory or in the file, and the count says what would.
        EXPECT_EQ(texts(s.items()), all) << c.answer;
        EXPECT_EQ(s.clipsHeldFromLimit(), 3) << c.answer;
        s.flushHistory();
        EXPECT_EQ(texts(historyOnDisk()), all) << c.answer;
        // A capture meanwhile removes nothing by count either; the retention still applies.
        preferences.setHistoryRetentionDays(1);
        s.add(storedTextClip(QStringLiteral("captured")));
        s.add(storedTextClip(QStringLiteral("expired"), 2 * 86'400));
        QCoreApplication::processEvents();
        EXPECT_EQ(s.items().size(), 7) << c.answer;
        EXPECT_EQ(s.clipsHeldFromLimit(), 4) << c.answer;
        s.deleteItem(s.items().first());
        preferences.setHistoryRetentionDays(0);
        QCoreApplication::processEvents();

        c.act(s);
        EXPECT_TRUE(waitUntil([&] { return texts(s.items()) == c.kept; }, 1000)) << c.answer << ": "
                                                                                 << texts(s.items()).join(u',').toStdString();
        EXPECT_EQ(ended.size(), 1) << c.answer;
        EXPECT_EQ(s.clipsHeldFromLimit(), 0) << c.answer;
        EXPECT_EQ(preferences.historyLimit(), c.limit) << c.answer;
        s.flushHistory();
        EXPECT_EQ(texts(historyOnDisk()), c.kept) << c.answer;
        // The limit applies again to what comes next.
        s.add(storedTextClip(QStringLiteral("next")));
        EXPECT_EQ(s.items().size(), c.kept.size()) << c.answer;
        // A second answer does nothing.
        s.applyHeldLimit();
        s.raiseHeldLimit();
        EXPECT_EQ(preferences.historyLimit(), c.limit) << c.answer;
        EXPECT_EQ(ended.size(), 1) << c.answer;
    }

    // Nothing held where the limit removes nothing, nor where no limit was read.
    preferences.setHistoryLimit(5);
    EXPECT_EQ(storeWith(clips).clipsHeldFromLimit(), 0);
    preferences.setHistoryLimit(2);
    UserDefaults damaged;
    damaged.set(QStringLiteral("historyLimit"), QStringLiteral("2"));
    AppPreferences unread(damaged);
    writeHistory(clips);
    const QString path = historyPath;
    ClipboardStore unlimited(unread, [path](QString *) { return std::make_unique<HistoryStorage>(path); });
    EXPECT_EQ(unlimited.clipsHeldFromLimit(), 0);
    EXPECT_EQ(unlimited.items().size(), 6);
}

TEST_F(StoreTest, TrimExpiresUnprotectedClipsOlderThanTheRetentionDays)
{
    ClipItem pinned = storedTextClip(QStringLiteral("old pinned"), 25 * 3600 + 1);
    pinned.pinned = true;
    // Only a group that exists here protects its clips.
    ClipGroup group;
    group.name = QStringLiteral("工作");
    defaults.setData(ClipboardStore::groupsKey, ClipGroup::encodeList({group}));
    ClipItem grouped = storedTextClip(QStringLiteral("old grouped"), 25 * 3600 + 2);
    grouped.setGroupID(group.id);
    const QList<ClipItem> clips{storedTextClip(QStringLiteral("fresh"), 23 * 3600), pinned, grouped,
                                storedTextClip(QStringLiteral("old"), 25 * 3600 + 3)};

    struct Case { qint64 days; QStringList kept; };
    const Case cases[] = {
        {1, {QStringLiteral("fresh"), QStringLiteral("old pinned"), QStringLiteral("old grouped")}},
        {0, {QStringLiteral("fresh"), QStringLiteral("old pinned"), QStringLiteral("old grouped"), QStringLiteral("old")}},
        {2, {QStringLiteral("fresh"), QStringLiteral("old pinned"), QStringLiteral("old grouped"), QStringLiteral("old")}},
        // Far beyond any date: keeps everything instead of overflowing.
        {std::numeric_limits<qint64>::max(),
         {QStringLiteral("fresh"), QStringLiteral("old pinned"), QStringLiteral("old grouped"), QStringLiteral("old")}},
    };
    for (const Case &c : cases) {
        preferences.setHistoryRetentionDays(c.days);
        EXPECT_EQ(texts(storeWith(clips).items()), c.kept) << "days " << c.days;
    }
}

TEST_F(StoreTest, TrimHoldsTheUnprotectedAndPinnedClipsToTheSizeCap)
{
    // Pinned clips over the cap leave no room for any unprotected clip, while
    // favourites and grouped clips of any size stay.
    ClipItem pinned = imageClip(QStringLiteral("pinned"), 51 * MiB, 10);
    pinned.pinned = true;
    ClipItem favourite = imageClip(QStringLiteral("favourite"), 60 * MiB, 20);
    favourite.setFavorite(true);
    ClipGroup group;
    group.name = QStringLiteral("工作");
    defaults.setData(ClipboardStore::groupsKey, ClipGroup::encodeList({group}));
    ClipItem grouped = imageClip(QStringLiteral("grouped"), 60 * MiB, 30);
    grouped.setGroupID(group.id);
    ClipboardStore &full = memoryStoreWith({storedTextClip(QStringLiteral("small")), favourite, grouped});
    EXPECT_EQ(full.items().size(), 3);
    // Taken in as synced clips are: a pin over the pinned-size cap shows unpinned here,
    // and the clip is then held to the size cap like any other.
    EXPECT_EQ(full.applySynced({pinned}), 0);
    const QList<ClipItem> kept = full.items();
    EXPECT_EQ(kept.size(), 3);
    EXPECT_TRUE(std::none_of(kept.cbegin(), kept.cend(), [&pinned](const ClipItem &c) { return c.id == pinned.id; }));

    // A new 20 MiB image beside 40 MiB of older clips: the newest old clips that still
    // fit stay; the first that does not is dropped, and so is every older one.
    ClipboardStore &s = memoryStoreWith({imageClip(QStringLiteral("old1"), 15 * MiB, 60), imageClip(QStringLiteral("old2"), 16 * MiB, 120),
                                   imageClip(QStringLiteral("old3"), 9 * MiB, 180), storedTextClip(QStringLiteral("tiny"), 240)});
    ASSERT_EQ(s.items().size(), 4);
    s.add(imageClip(QStringLiteral("new"), 20 * MiB));
    QStringList expected{ClipItem::digest("new").left(6), ClipItem::digest("old1").left(6)};
    EXPECT_EQ(texts(s.items()), expected);

    // Exactly at the cap still fits.
    ClipboardStore &exact = memoryStoreWith({imageClip(QStringLiteral("a"), 30 * MiB, 1), imageClip(QStringLiteral("b"), 20 * MiB, 2)});
    EXPECT_EQ(exact.items().size(), 2);
}

TEST_F(StoreTest, TrimLeavesTheClipsNewestFirst)
{
    ClipboardStore &s = storeWith({storedTextClip(QStringLiteral("middle"), 60), storedTextClip(QStringLiteral("oldest"), 120),
                                   storedTextClip(QStringLiteral("newest"), 0)});
    EXPECT_EQ(texts(s.items()), (QStringList{QStringLiteral("newest"), QStringLiteral("middle"), QStringLiteral("oldest")}));
}

TEST_F(StoreTest, ChangingALimitTrimsAndRewritesTheHistoryFile)
{
    ClipboardStore &s = storeWith({storedTextClip(QStringLiteral("a"), 1), storedTextClip(QStringLiteral("b"), 2), storedTextClip(QStringLiteral("c"), 3)});
    preferences.setHistoryLimit(1);
    // The store acts on the next turn of the event loop, once the value is in place.
    EXPECT_EQ(s.items().size(), 3);
    ASSERT_TRUE(waitUntil([&] { return s.items().size() == 1; }, 1000));
    EXPECT_TRUE(waitUntil([&] { return historyOnDisk().size() == 1; }, 2000));
    EXPECT_TRUE(waitUntil([&] { return s.storedHistoryBytes() == QFileInfo(historyPath).size(); }, 2000));
}

TEST_F(StoreTest, StopWritesTheHistoryBeforeReturning)
{
    ClipboardStore &s = makeStore();
    s.add(storedTextClip(QStringLiteral("just copied")));
    EXPECT_TRUE(s.history()->hasPending());
    s.flushHistory();
    EXPECT_EQ(texts(historyOnDisk()), QStringList{QStringLiteral("just copied")});
}

TEST_F(StoreTest, AnUnreadableHistoryIsKeptInMemoryAndTheFileLeftUntouched)
{
    writeHistory({storedTextClip(QStringLiteral("precious"))});
    const QByteArray original = [&] {
        QFile file(historyPath);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // A limit below the file's size stands for a file of 100 MB.
    ClipboardStore &s = makeStore(original.size());
    EXPECT_EQ(s.history(), nullptr);
    EXPECT_TRUE(s.items().isEmpty());
    EXPECT_EQ(s.persistenceError(), QStringLiteral("本地历史未能读取，当前仅在内存中保存：历史文件超出读取大小限制。"));

    s.add(storedTextClip(QStringLiteral("new")));
    EXPECT_EQ(s.items().size(), 1);
    s.flushHistory();
    QFile file(historyPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
}

TEST_F(StoreTest, AHistoryThatCannotBeWrittenIsShownAndTheFileLeftUntouched)
{
    // A folder on a read-only disk or of another user: readable, never ours to write.
    writeHistory({storedTextClip(QStringLiteral("newer"), 1), storedTextClip(QStringLiteral("older"), 2)});
    QByteArray original;
    {
        QFile file(historyPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        original = file.readAll();
        // Half a clip after the list: what can be read is still shown.
        original.chop(1);
        original += ",{\"id\":";
    }
    {
        QFile file(historyPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    const QString path = historyPath;
    store = std::make_unique<ClipboardStore>(preferences, [path](QString *) {
        auto storage = std::make_unique<HistoryStorage>(path);
        storage->keepReadOnly(FileErrorText::fromErrno(EROFS));
        return storage;
    });
    ClipboardStore &s = *store;
    EXPECT_EQ(texts(s.items()), (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));
    EXPECT_EQ(s.persistenceError(), QStringLiteral("本地历史只能读取，无法保存：磁盘是只读的"));

    s.add(storedTextClip(QStringLiteral("captured")));
    s.deleteItem(s.items().last());
    EXPECT_EQ(texts(s.items()), (QStringList{QStringLiteral("captured"), QStringLiteral("newer")}));
    s.flushHistory();
    QFile file(historyPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("history.json.*")}).isEmpty());
}

TEST_F(StoreTest, ADamagedHistoryIsReportedWhileLaterCapturesAreStillSaved)
{
    QList<ClipItem> stored{storedTextClip(QStringLiteral("readable"))};
    QByteArray json = ClipItem::encodeList(stored);
    json.insert(json.size() - 1, ",{\"kind\":\"nonsense\"}");
    {
        QFile file(historyPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    ClipboardStore &s = makeStore();
    ASSERT_NE(s.history(), nullptr);
    EXPECT_EQ(texts(s.items()), QStringList{QStringLiteral("readable")});
    ASSERT_TRUE(s.persistenceError().has_value());
    EXPECT_TRUE(s.persistenceError()->contains(QStringLiteral("history.json.corrupt-"))) << s.persistenceError()->toStdString();

    s.add(storedTextClip(QStringLiteral("later")));
    s.flushHistory();
    EXPECT_EQ(texts(historyOnDisk()), (QStringList{QStringLiteral("later"), QStringLiteral("readable")}));
    // The damaged original is still there beside it.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("history.json.corrupt-*")}).size(), 1);
}

TEST_F(StoreTest, ClipsStoredUnderOneIdGetIdsOfTheirOwnAndAreDeletedOneByOne)
{
    // Two computers' merges or a hand edit can leave one id on several clips.
    ClipItem first = storedTextClip(QStringLiteral("first"), 1);
    ClipItem second = storedTextClip(QStringLiteral("second"), 2);
    ClipItem third = storedTextClip(QStringLiteral("third"), 3);
    second.id = first.id;
    third.id = first.id;
    writeHistory({first, second, third});

    ClipboardStore &s = makeStore();
    ASSERT_EQ(texts(s.items()), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    // The newest keeps the id other computers know it by.
    EXPECT_EQ(s.items().at(0).id, first.id);
    const QSet<QUuid> ids{s.items().at(0).id, s.items().at(1).id, s.items().at(2).id};
    EXPECT_EQ(ids.size(), 3);
    // The file is written with them, even if nothing else changes.
    s.flushHistory();
    QList<QUuid> onDisk;
    for (const ClipItem &clip : historyOnDisk())
        onDisk.append(clip.id);
    EXPECT_EQ(onDisk, (QList<QUuid>{s.items().at(0).id, s.items().at(1).id, s.items().at(2).id}));

    // Deleting one deletes that one only.
    ClipboardStore &again = makeStore();
    again.deleteItem(again.items().at(1));
    EXPECT_EQ(texts(again.items()), (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
    again.deleteItem(again.items().at(0));
    EXPECT_EQ(texts(again.items()), QStringList{QStringLiteral("third")});
}

TEST_F(StoreTest, AFailedWriteIsPublishedInOurWordsUntilTheNextGoodWrite)
{
    ClipboardStore &s = makeStore();
    const QString dataFolder = QFileInfo(historyPath).absolutePath();
    struct Case {
        const char *what;
        std::function<void()> breakIt, mendIt;
        QString expected;
    };
    const Case cases[] = {
        {"a folder where the file should be", [&] { QDir().mkpath(historyPath); },
         [&] { QDir(historyPath).removeRecursively(); }, QStringLiteral("历史记录未能保存：同名的文件夹占了文件的位置")},
        {"a file where the folder should be",
         [&] {
             QDir(dataFolder).removeRecursively();
             QFile file(dataFolder);
             file.open(QIODevice::WriteOnly);
         },
         [&] {
             QFile::remove(dataFolder);
             QDir().mkpath(dataFolder);
         },
         QStringLiteral("历史记录未能保存：路径中有一项不是文件夹")},
    };
    int clips = 0;
    for (const Case &c : cases) {
        c.breakIt();
        s.add(storedTextClip(QStringLiteral("kept in memory %1").arg(++clips)));
        ASSERT_TRUE(waitUntil([&] { return s.persistenceError().has_value(); }, 2000)) << c.what;
        // Our words, not the system's English.
        EXPECT_EQ(s.persistenceError(), c.expected) << c.what;
        EXPECT_EQ(s.items().size(), clips) << c.what;

        // Saving works again: the next write clears the banner.
        c.mendIt();
        s.add(storedTextClip(QStringLiteral("kept in memory %1").arg(++clips)));
        ASSERT_TRUE(waitUntil([&] { return !s.persistenceError().has_value(); }, 2000)) << c.what;
        EXPECT_EQ(historyOnDisk().size(), clips) << c.what;
    }
}

TEST_F(StoreTest, AGoodWriteLeavesADamagedFilesReportStanding)
{
    QByteArray json = ClipItem::encodeList({storedTextClip(QStringLiteral("readable"))});
    json.insert(json.size() - 1, ",{\"kind\":\"nonsense\"}");
    {
        QFile file(historyPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    ClipboardStore &s = makeStore();
    ASSERT_TRUE(s.persistenceError().has_value());
    const QString report = *s.persistenceError();
    s.add(storedTextClip(QStringLiteral("later")));
    // Written, and the store told so.
    ASSERT_TRUE(waitUntil([&] { return historyOnDisk().size() == 2 && s.storedHistoryBytes() == QFileInfo(historyPath).size(); }, 2000));
    EXPECT_EQ(s.persistenceError(), report);
}

TEST_F(StoreTest, PinningIsHeldToTwentyClipsAndThirtyMegabytes)
{
    QList<ClipItem> clips;
    for (int i = 0; i < 21; ++i) {
        clips.append(storedTextClip(QStringLiteral("clip %1").arg(i), i));
        clips.last().pinned = i < 20;
    }
    ClipboardStore &s = storeWith(clips);
    std::vector<std::pair<QString, bool>> notices;
    s.onNotice = [&notices](const QString &message, bool error) { notices.emplace_back(message, error); };

    const ClipItem unpinned = s.items().last();
    ASSERT_FALSE(unpinned.pinned);
    s.togglePin(unpinned);
    EXPECT_FALSE(s.items().last().pinned);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_pair(QStringLiteral("最多固定 20 条记录"), true));
    EXPECT_EQ(s.notice(), QStringLiteral("最多固定 20 条记录"));

    // Unpinning always works.
    s.togglePin(s.items().first());
    EXPECT_EQ(std::count_if(s.items().cbegin(), s.items().cend(), [](const ClipItem &c) { return c.pinned; }), 19);

    // Size: the pinned total may reach 30 MiB exactly, never more.
    ClipItem big = imageClip(QStringLiteral("big"), 20 * MiB, 10);
    big.pinned = true;
    const ClipItem exact = imageClip(QStringLiteral("exact"), 10 * MiB, 20);
    const ClipItem over = imageClip(QStringLiteral("over"), 10 * MiB + 1, 30);
    ClipboardStore &sized = memoryStoreWith({big, exact, over});
    sized.onNotice = [&notices](const QString &message, bool error) { notices.emplace_back(message, error); };
    notices.clear();
    sized.togglePin(over);
    EXPECT_EQ(notices, (std::vector<std::pair<QString, bool>>{{QStringLiteral("固定记录总大小不能超过 30 MB"), true}}));
    sized.togglePin(exact);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(std::count_if(sized.items().cbegin(), sized.items().cend(), [](const ClipItem &c) { return c.pinned; }), 2);
}

TEST_F(StoreTest, FavouritesToggleFromAbsentAndUnprotectingCanTrim)
{
    preferences.setHistoryRetentionDays(1);
    ClipItem old = storedTextClip(QStringLiteral("old"), 3 * 86400);
    old.setFavorite(true);
    ClipboardStore &s = storeWith({storedTextClip(QStringLiteral("fresh")), old});
    const ClipItem fresh = s.items().first();
    ASSERT_FALSE(fresh.favorite().has_value());
    s.toggleFavorite(fresh);
    EXPECT_EQ(s.items().first().favorite(), true);
    s.toggleFavorite(fresh);
    EXPECT_EQ(s.items().first().favorite(), false);

    // Without its favourite mark the expired clip goes at once.
    s.toggleFavorite(old);
    EXPECT_EQ(texts(s.items()), QStringList{QStringLiteral("fresh")});
}

TEST_F(StoreTest, DeleteAndClearReportTheRemovedClips)
{
    ClipItem pinned = storedTextClip(QStringLiteral("pinned"), 1);
    pinned.pinned = true;
    ClipItem favourite = storedTextClip(QStringLiteral("favourite"), 2);
    favourite.setFavorite(true);
    ClipItem grouped = storedTextClip(QStringLiteral("grouped"), 3);
    grouped.setGroupID(QUuid::createUuid());
    const ClipItem plain1 = storedTextClip(QStringLiteral("plain 1"), 4);
    const ClipItem plain2 = storedTextClip(QStringLiteral("plain 2"), 5);
    const QList<ClipItem> clips{pinned, favourite, grouped, plain1, plain2};

    ClipboardStore &s = storeWith(clips);
    QList<QList<QUuid>> reports;
    const auto report = [&reports](const QList<ClipItem> &removed) {
        QList<QUuid> ids;
        for (const ClipItem &clip : removed)
            ids.append(clip.id);
        reports.append(ids);
    };
    s.onItemsRemoved = report;

    // Deleting another clip keeps the selection; deleting the selected one clears it.
    s.setSelectedID(plain1.id);
    s.deleteItem(plain2);
    EXPECT_EQ(s.selectedID(), plain1.id);
    s.deleteItem(plain1);
    EXPECT_FALSE(s.selectedID().has_value());
    EXPECT_FALSE(s.selected().has_value());
    // An unknown id changes nothing but is still reported and saved.
    const ClipItem unknown = storedTextClip(QStringLiteral("elsewhere"));
    s.deleteItem(unknown);
    EXPECT_EQ(reports, (QList<QList<QUuid>>{{plain2.id}, {plain1.id}, {unknown.id}}));
    EXPECT_EQ(s.items().size(), 3);
    s.flushHistory();
    EXPECT_EQ(historyOnDisk().size(), 3);

    ClipboardStore &keepMarked = storeWith(clips);
    reports.clear();
    keepMarked.onItemsRemoved = report;
    keepMarked.setSelectedID(pinned.id);
    keepMarked.clear(false);
    EXPECT_EQ(texts(keepMarked.items()), (QStringList{QStringLiteral("pinned"), QStringLiteral("favourite"), QStringLiteral("grouped")}));
    EXPECT_EQ(reports, (QList<QList<QUuid>>{{plain1.id, plain2.id}}));
    EXPECT_FALSE(keepMarked.selectedID().has_value());

    keepMarked.clear(true);
    EXPECT_TRUE(keepMarked.items().isEmpty());
    EXPECT_EQ(reports.last(), (QList<QUuid>{pinned.id, favourite.id, grouped.id}));
}

TEST_F(StoreTest, GroupsAreSavedUnderTheirKeyAndDeletingOneUngroupsItsClips)
{
    ClipGroup work;
    work.name = QStringLiteral("工作");
    ClipGroup home;
    home.name = QStringLiteral("Home");
    ClipboardStore &s = storeWith({storedTextClip(QStringLiteral("a"), 1), storedTextClip(QStringLiteral("b"), 2)});
    std::vector<std::pair<QString, bool>> notices;
    s.onNotice = [&notices](const QString &message, bool error) { notices.emplace_back(message, error); };

    s.saveGroup(work);
    s.saveGroup(home);
    ClipGroup renamed = work;
    renamed.name = QStringLiteral("工作 2");
    s.saveGroup(renamed);
    EXPECT_EQ(s.groups(), (QList<ClipGroup>{renamed, home}));
    EXPECT_EQ(ClipGroup::decodeList(*defaults.data(QStringLiteral("clipGroups"))).items, s.groups());

    const ClipItem a = s.items()[0];
    s.move(a, renamed);
    EXPECT_EQ(notices, (std::vector<std::pair<QString, bool>>{{QStringLiteral("已移到分组「工作 2」"), false}}));
    EXPECT_EQ(s.group(s.items()[0]), renamed);
    EXPECT_EQ(s.count(renamed), 1);
    s.move(s.items()[1], home);
    s.move(s.items()[1], std::nullopt);
    EXPECT_EQ(notices.size(), 2u); // moving out says nothing
    EXPECT_FALSE(s.group(s.items()[1]).has_value());

    // Deleting the group ungroups its clip, which an expiry then removes.
    ShelfFilter shelf(s);
    shelf.setShelfGroupFilter(renamed.id);
    s.deleteGroup(renamed);
    EXPECT_EQ(s.groups(), QList<ClipGroup>{home});
    EXPECT_FALSE(s.items()[0].groupID().has_value());
    EXPECT_FALSE(shelf.shelfGroupFilter().has_value());
    EXPECT_EQ(ClipGroup::decodeList(*defaults.data(QStringLiteral("clipGroups"))).items, QList<ClipGroup>{home});

    // The group list is read back by the next store; a clip of an unknown group has none.
    ClipboardStore &next = makeStore();
    EXPECT_EQ(next.groups(), QList<ClipGroup>{home});
    ClipItem stray = storedTextClip(QStringLiteral("stray"));
    stray.setGroupID(QUuid::createUuid());
    EXPECT_FALSE(next.group(stray).has_value());
}

TEST_F(StoreTest, AnUnreadableGroupListIsKeptAsideBeforeTheListIsRewritten)
{
    ClipGroup kept;
    kept.name = QStringLiteral("Kept");
    QByteArray partlyReadable = ClipGroup::encodeList({kept});
    partlyReadable.insert(partlyReadable.size() - 1, ",{\"name\":1}");
    const struct {
        const char *name;
        QJsonValue stored;
        QList<ClipGroup> readable;
    } cases[] = {
        {"one bad entry", QString::fromLatin1(partlyReadable.toBase64()), {kept}},
        // Not data at all (another version, a hand edit): nothing can be read, and the
        // next group change must not silently replace what was there.
        {"not Base64", QStringLiteral("not base64 @@"), {}},
        {"a number", 42, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype preservedBefore = defaults.preservedValues().size();
        defaults.set(QStringLiteral("clipGroups"), c.stored);

        ClipboardStore &s = makeStore();
        EXPECT_EQ(s.groups(), c.readable);
        ClipGroup added;
        added.name = QStringLiteral("Added");
        s.saveGroup(added);
        ASSERT_EQ(defaults.preservedValues().size(), preservedBefore + 1);
        EXPECT_EQ(defaults.preservedValues().last().first, QStringLiteral("clipGroups"));
        EXPECT_EQ(defaults.preservedValues().last().second, c.stored);
    }
}

TEST_F(StoreTest, SyncedClipsAreJoinedByContentAndEachMarkTravelsOnItsOwn)
{
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-600);
    ClipItem local = storedTextClip(QStringLiteral("local"), 100);
    ClipItem localFavourite = storedTextClip(QStringLiteral("favourite"), 200);
    localFavourite.setFavorite(true);
    ClipItem unpinnedHere = storedTextClip(QStringLiteral("unpinned here"), 300);
    ClipboardStore &s = storeWith({local, localFavourite, unpinnedHere});
    // Pinned long ago, then un-pinned here now.
    s.togglePin(s.items()[2]);
    s.togglePin(s.items()[2]);
    ASSERT_FALSE(s.items()[2].pinned);
    ASSERT_TRUE(s.items()[2].pinnedChangedAt().has_value());

    ClipItem knownPinned = local;
    knownPinned.pinned = true;
    knownPinned.setFavorite(true);
    ClipItem favouriteArrivesPinned = localFavourite;
    favouriteArrivesPinned.pinned = true;
    favouriteArrivesPinned.setFavorite(std::nullopt);
    ClipItem olderPinThere = unpinnedHere;
    olderPinThere.pinned = true;
    olderPinThere.setPinnedChangedAt(earlier);
    // The same content under another id, copied later elsewhere: one clip, the later copy's.
    ClipItem sameContent = storedTextClip(QStringLiteral("local"), 10);
    ClipItem fresh = storedTextClip(QStringLiteral("fresh"), 50);
    ClipItem freshTwice = fresh;

    EXPECT_EQ(s.applySynced({knownPinned, favouriteArrivesPinned, olderPinThere, sameContent, fresh, freshTwice}), 1);
    EXPECT_EQ(texts(s.items()), (QStringList{QStringLiteral("local"), QStringLiteral("fresh"), QStringLiteral("favourite"),
                                             QStringLiteral("unpinned here")}));
    const QList<ClipItem> items = s.items();
    EXPECT_EQ(items[0].id, sameContent.id);
    EXPECT_EQ(items[0].createdAt, sameContent.createdAt);
    EXPECT_TRUE(items[0].pinned);
    EXPECT_EQ(items[0].favorite(), true);
    // A favourite here that was pinned elsewhere gets the pin as well, and keeps its star.
    EXPECT_TRUE(items[2].pinned);
    EXPECT_EQ(items[2].favorite(), true);
    // The un-pin here is later than the pin elsewhere.
    EXPECT_FALSE(items[3].pinned);

    EXPECT_EQ(s.applySynced({}), 0);
}

// What another computer's history brings is taken through this computer's own limits:
// a clip they would remove at once is neither brought back nor counted as received, and
// a result that is the history there is changes and writes nothing.
TEST_F(StoreTest, SyncedClipsGoThroughThisComputersLimitsBeforeTheyAreTaken)
{
    struct Case {
        const char *name;
        qint64 limit;
        qint64 retentionDays;
        QList<ClipItem> incoming;
        int added;
        QStringList expected;
    };
    const ClipItem newer = storedTextClip(QStringLiteral("newer elsewhere"), 10);
    const ClipItem older = storedTextClip(QStringLiteral("older elsewhere"), 10'000);
    ClipItem olderPinned = storedTextClip(QStringLiteral("older, pinned elsewhere"), 20'000);
    olderPinned.pinned = true;
    const ClipItem expired = storedTextClip(QStringLiteral("two days old"), 2 * 86'400);
    const QStringList local{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    const Case cases[] = {
        {"OlderThanTheCountLimit", 3, 0, {older}, 0, local},
        {"ANewerOnePushesTheOldestLocalOut", 3, 0, {newer, older}, 1,
         {QStringLiteral("newer elsewhere"), QStringLiteral("one"), QStringLiteral("two")}},
        {"APinnedOneStaysWhateverItsAge", 3, 0, {olderPinned, older}, 1,
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("older, pinned elsewhere")}},
        {"OlderThanTheRetention", 100, 1, {expired}, 0, local},
        {"WithinBothLimits", 100, 1, {older}, 1,
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("older elsewhere")}},
    };
    for (const Case &c : cases) {
        preferences.setHistoryLimit(c.limit);
        preferences.setHistoryRetentionDays(c.retentionDays);
        ClipboardStore &s = storeWith({storedTextClip(local[0], 100), storedTextClip(local[1], 200), storedTextClip(local[2], 300)});
        QSignalSpy written(&s, &ClipboardStore::storedHistoryBytesChanged);
        ASSERT_TRUE(waitUntil([&written] { return !written.isEmpty(); })) << c.name; // the write at start
        written.clear();
        QSignalSpy changes(&s, &ClipboardStore::itemsChanged);
        EXPECT_EQ(s.applySynced(c.incoming), c.added) << c.name;
        EXPECT_EQ(texts(s.items()), c.expected) << c.name;
        // Nothing came that stays: no change announced, no history write.
        EXPECT_EQ(changes.isEmpty(), c.added == 0) << c.name;
        if (c.added > 0)
            EXPECT_TRUE(waitUntil([&written] { return !written.isEmpty(); })) << c.name;
        else
            runEventLoopFor(HistoryStorage::saveDelayMs + 300);
        EXPECT_EQ(written.size(), c.added > 0 ? 1 : 0) << c.name;
    }
}

TEST_F(StoreTest, VisibleItemsListPinnedClipsFirstAndFollowTheSearch)
{
    ClipItem pinnedOld = storedTextClip(QStringLiteral("pinned old"), 500);
    pinnedOld.pinned = true;
    ClipItem pinnedNew = storedTextClip(QStringLiteral("pinned new"), 100);
    pinnedNew.pinned = true;
    ClipItem image = imageClip(QStringLiteral("image"), 10, 50);
    image.source = QStringLiteral("Image Viewer");
    ClipboardStore &s = storeWith({storedTextClip(QStringLiteral("Meeting notes"), 10), pinnedOld, image, pinnedNew,
                                   storedTextClip(QStringLiteral("groceries"), 300)});

    struct Case { QString query; QStringList expected; };
    const QString imageKey = ClipItem::digest("image").left(6);
    const Case cases[] = {
        {QStringLiteral(" \n "), {QStringLiteral("pinned new"), QStringLiteral("pinned old"), QStringLiteral("Meeting notes"), imageKey, QStringLiteral("groceries")}},
        {QStringLiteral("MEETING"), {QStringLiteral("Meeting notes")}},
        {QStringLiteral("viewer"), {imageKey}},           // an image only by its source
        {QStringLiteral("复制的图片"), {imageKey}},         // ... or its title
        {QStringLiteral("pinned"), {QStringLiteral("pinned new"), QStringLiteral("pinned old")}},
    };
    for (const Case &c : cases) {
        s.setSearch(c.query);
        EXPECT_EQ(texts(s.visibleItems()), c.expected) << c.query.toStdString();
    }
    s.setSelectedID(pinnedOld.id);
    EXPECT_EQ(s.selected()->id, pinnedOld.id);
}

// Whoever follows the clips learns which ones a change touched: the clip that came (or
// moved to the top), the ones the limits dropped, a clip marked or deleted; a change of
// the whole history says so instead.
TEST_F(StoreTest, EachChangeOfTheClipsNamesTheClipsItTouched)
{
    ClipboardStore &s = storeWith({storedTextClip(QStringLiteral("a"), 60), storedTextClip(QStringLiteral("b"), 120),
                                   storedTextClip(QStringLiteral("c"), 180)});
    preferences.setHistoryLimit(3);
    QCoreApplication::processEvents();
    const auto idOf = [&s](const QString &text) {
        for (const ClipItem &clip : s.items()) {
            if (clip.text == text)
                return clip.id;
        }
        return QUuid();
    };
    QList<ClipboardStore::ItemsChange> seen;
    QObject::connect(&s, &ClipboardStore::itemsChanged, &s, [&] { seen.append(s.itemsChange()); });

    const auto expect = [&seen](const QSet<QUuid> &inserted, const QSet<QUuid> &removed, const QSet<QUuid> &changed,
                                const char *what) {
        ASSERT_FALSE(seen.isEmpty()) << what;
        EXPECT_FALSE(seen.last().everything) << what;
        EXPECT_EQ(seen.last().inserted, inserted) << what;
        EXPECT_EQ(seen.last().removed, removed) << what;
        EXPECT_EQ(seen.last().changed, changed) << what;
    };

    const QUuid c = idOf(QStringLiteral("c"));
    const ClipItem fresh = storedTextClip(QStringLiteral("new"));
    s.add(fresh);
    ASSERT_EQ(seen.size(), 1);
    expect({fresh.id}, {c}, {}, "the capture and the clip the limit dropped");

    const QUuid b = idOf(QStringLiteral("b"));
    s.add(storedTextClip(QStringLiteral("b")));
    expect({}, {}, {b}, "copied again: moved to the top under its own id");
    EXPECT_EQ(s.items().first().id, b);

    s.toggleFavorite(s.items().last());
    expect({}, {}, {s.items().last().id}, "a star");
    const ClipItem gone = s.items()[1];
    s.deleteItem(gone);
    expect({}, {gone.id}, {}, "a deletion");
    EXPECT_TRUE(s.itemsChange().isEmpty()) << "forgotten once delivered";

    // A sync pass names what it changed, clip by clip, though it replaces the list.
    ClipItem arriving = storedTextClip(QStringLiteral("from elsewhere"), 30);
    ASSERT_EQ(s.items().size(), 2);
    ClipItem unstarred = s.items().last();
    unstarred.setFavorite(false);
    unstarred.setFavoriteChangedAt(QDateTime::currentDateTimeUtc().addSecs(5));
    Tombstones deleted;
    const ClipItem covered = s.items().first();
    deleted.add({covered.id, covered.createdAt.addSecs(1), SyncMerge::contentKey(covered), {}});
    preferences.setHistoryLimit(10);
    QCoreApplication::processEvents();
    seen.clear();
    s.applySynced({arriving, unstarred}, deleted);
    ASSERT_EQ(seen.size(), 1);
    expect({arriving.id}, {covered.id}, {unstarred.id}, "a sync pass");
    // One that changes nothing says nothing.
    s.applySynced(s.items());
    EXPECT_EQ(seen.size(), 1);

    s.clear(true);
    EXPECT_TRUE(seen.last().everything);
    EXPECT_TRUE(s.items().isEmpty());
}

// The history file takes the clips when its write starts: every change until then is in
// it, though the store handed nothing over at each change.
TEST_F(StoreTest, TheHistoryFileGetsTheClipsAsTheyAreWhenTheWriteStarts)
{
    ClipboardStore &s = makeStore();
    s.add(storedTextClip(QStringLiteral("first")));
    s.add(storedTextClip(QStringLiteral("second")));
    s.deleteItem(s.items().last());
    EXPECT_TRUE(s.history()->hasPending());
    ASSERT_TRUE(waitUntil([&] { return texts(historyOnDisk()) == QStringList{QStringLiteral("second")}; }, 3000));
}

// A sync pass or the history file's write holds the list the store had when it started,
// shared or lent: whatever the user changes meanwhile, the holder's list stays exactly
// as it was, and the store's shows the change.
TEST_F(StoreTest, AChangeOfAHistoryAnotherHolderSharesLeavesTheirListAsItWas)
{
    QList<ClipItem> clips;
    for (int i = 0; i < 40; ++i)
        clips.append(storedTextClip(QStringLiteral("clip %1").arg(i), 60 * (i + 1)));
    preferences.setHistoryLimit(100);

    struct Case {
        const char *change;
        std::function<void(ClipboardStore &)> make;
        std::function<QStringList(QStringList)> expected;
    };
    const auto withFirst = [](const QString &text) {
        return [text](QStringList all) {
            all.removeAll(text);
            all.prepend(text);
            return all;
        };
    };
    const auto unchanged = [](QStringList all) { return all; };
    const Case cases[] = {
        {"a new capture", [](ClipboardStore &s) { s.add(storedTextClip(QStringLiteral("new"))); },
         withFirst(QStringLiteral("new"))},
        {"a capture of a clip held", [](ClipboardStore &s) { s.add(storedTextClip(QStringLiteral("clip 17"))); },
         withFirst(QStringLiteral("clip 17"))},
        {"a deletion", [](ClipboardStore &s) { s.deleteItem(s.items().at(5)); },
         [](QStringList all) {
             all.removeAt(5);
             return all;
         }},
        {"a pin", [](ClipboardStore &s) { s.togglePin(s.items().at(7)); }, unchanged},
        {"a favourite", [](ClipboardStore &s) { s.toggleFavorite(s.items().at(8)); }, unchanged},
        {"a move into a group",
         [](ClipboardStore &s) {
             ClipGroup group;
             group.name = QStringLiteral("工作");
             s.saveGroup(group);
             s.move(s.items().at(9), group);
         },
         unchanged},
        {"a removal from another computer",
         [](ClipboardStore &s) { s.removeSynced({s.items().at(0).id, s.items().at(39).id}); },
         [](QStringList all) {
             all.removeFirst();
             all.removeLast();
             return all;
         }},
        {"a lower limit",
         [this](ClipboardStore &s) {
             preferences.setHistoryLimit(30);
             s.trim();
         },
         [](QStringList all) { return all.mid(0, 30); }},
        {"a capture beyond the limit",
         [this](ClipboardStore &s) {
             preferences.setHistoryLimit(40);
             s.add(storedTextClip(QStringLiteral("new")));
         },
         [](QStringList all) {
             all.removeLast();
             all.prepend(QStringLiteral("new"));
             return all;
         }},
        {"clearing", [](ClipboardStore &s) { s.clear(false); }, [](QStringList) { return QStringList(); }},
    };
    for (const bool lent : {false, true}) {
        for (const Case &c : cases) {
            preferences.setHistoryLimit(100);
            ClipboardStore &s = storeWith(clips);
            LentClips loan;
            if (lent)
                loan = s.lendItems();
            const QList<ClipItem> held = lent ? loan.items : s.items();
            // As the history file holds them: holds none of the clips' texts or marks,
            // so that a change the store makes in them shows.
            const QByteArray asItWas = ClipItem::encodeList(held);

            c.make(s);
            EXPECT_EQ(ClipItem::encodeList(held), asItWas) << c.change << " lent " << lent;
            EXPECT_FALSE(s.items() == held) << c.change << " lent " << lent;
            EXPECT_EQ(texts(s.items()), c.expected(texts(held))) << c.change << " lent " << lent;
            // The change reaches the file as the store holds it.
            s.flushHistory();
            EXPECT_EQ(texts(historyOnDisk()), texts(s.items())) << c.change << " lent " << lent;
            // Let go, the clips the store keeps are changed as before.
            loan = {};
            const QList<ClipItem> now = s.items();
            if (!now.isEmpty()) {
                s.togglePin(now.first());
                EXPECT_TRUE(s.items().first().pinned) << c.change << " lent " << lent;
            }
        }
    }
}

// Readers lent the history one after another while the user goes on changing it (a pass,
// then the history's write, then a merge again): every reader reads its clips as they
// were lent, however many changes came after, also once an earlier reader is done; the
// store's list holds every change, and so does the file.
TEST_F(StoreTest, OverlappingReadersEachReadTheHistoryAsItWasLentToThem)
{
    QList<ClipItem> clips;
    for (int i = 0; i < 40; ++i)
        clips.append(storedTextClip(QStringLiteral("clip %1").arg(i), 60 * (i + 1)));
    preferences.setHistoryLimit(40);
    ClipGroup group;
    group.name = QStringLiteral("工作");

    // Each step changes the history while the loans made so far are held, then lends it
    // anew; `expected` is what the store then holds.
    struct Step {
        const char *change;
        std::function<void(ClipboardStore &)> make;
        std::function<void(QStringList &)> expected;
    };
    const auto at = [](ClipboardStore &s, const QString &text) {
        const QList<ClipItem> items = s.items();
        return *std::find_if(items.cbegin(), items.cend(), [&text](const ClipItem &c) { return c.text == text; });
    };
    const Step steps[] = {
        {"a favourite", [&](ClipboardStore &s) { s.toggleFavorite(at(s, QStringLiteral("clip 3"))); }, [](QStringList &) {}},
        {"a deletion", [&](ClipboardStore &s) { s.deleteItem(at(s, QStringLiteral("clip 4"))); },
         [](QStringList &all) { all.removeAll(QStringLiteral("clip 4")); }},
        {"the favourite taken off again", [&](ClipboardStore &s) { s.toggleFavorite(at(s, QStringLiteral("clip 3"))); },
         [](QStringList &) {}},
        {"a move into a group",
         [&](ClipboardStore &s) {
             s.saveGroup(group);
             s.move(at(s, QStringLiteral("clip 5")), group);
         },
         [](QStringList &) {}},
        {"a copy again", [&](ClipboardStore &s) { s.add(storedTextClip(QStringLiteral("clip 30"))); },
         [](QStringList &all) { all.move(all.indexOf(QStringLiteral("clip 30")), 0); }},
        {"two captures into the full history",
         [&](ClipboardStore &s) {
             s.add(storedTextClip(QStringLiteral("new 1")));
             s.add(storedTextClip(QStringLiteral("new 2")));
         },
         [](QStringList &all) {
             all.prepend(QStringLiteral("new 1"));
             all.prepend(QStringLiteral("new 2"));
             // The limit counts the clips not in a group.
             while (all.size() > 40 + 1)
                 all.removeLast();
         }},
        {"a pin", [&](ClipboardStore &s) { s.togglePin(at(s, QStringLiteral("clip 7"))); }, [](QStringList &) {}},
        {"the group deleted", [&](ClipboardStore &s) { s.deleteGroup(group); }, [](QStringList &) {}},
    };
    // Which loan is let go before each step: none, the oldest, or every one but the last.
    for (const int release : {0, 1, 2}) {
        ClipboardStore &s = storeWith(clips);
        QStringList expected = texts(s.items());
        struct Loan {
            LentClips lent;
            // As the history file holds them: holds none of the clips' texts or marks,
            // so that a change the store makes in them shows.
            QByteArray asItWas;
        };
        std::vector<Loan> loans;
        const auto lend = [&s, &loans] {
            Loan loan{s.lendItems(), {}};
            loan.asItWas = ClipItem::encodeList(loan.lent.items);
            loans.push_back(std::move(loan));
        };
        lend();
        for (const Step &step : steps) {
            if (release == 1 && loans.size() > 1)
                loans.erase(loans.begin());
            if (release == 2 && loans.size() > 1)
                loans.erase(loans.begin(), loans.end() - 1);
            step.make(s);
            step.expected(expected);
            EXPECT_EQ(texts(s.items()), expected) << step.change << " release " << release;
            for (const Loan &loan : loans)
                EXPECT_EQ(ClipItem::encodeList(loan.lent.items), loan.asItWas) << step.change << " release " << release;
            lend();
        }
        // The marks the steps left: the favourite taken off again, the group gone, a pin.
        for (const ClipItem &clip : s.items()) {
            EXPECT_FALSE(clip.favorite().value_or(false)) << clip.text->toStdString();
            EXPECT_FALSE(clip.groupID().has_value()) << clip.text->toStdString();
            EXPECT_EQ(clip.pinned, clip.text == QStringLiteral("clip 7")) << clip.text->toStdString();
        }
        s.flushHistory();
        EXPECT_EQ(texts(historyOnDisk()), expected) << " release " << release;
        loans.clear();
        // Let go, the history is changed in place as before.
        s.deleteItem(s.items().last());
        expected.removeLast();
        EXPECT_EQ(texts(s.items()), expected) << " release " << release;
    }
}

// Captures are put before the first clip, in room the store keeps there for them (made
// when the history is loaded); once it is used up the list is made again with new room.
// Neither shows: every capture is listed once, newest first, and nothing else is. A
// reader lent the history meanwhile reads its clips as they were, where they were.
TEST_F(StoreTest, ManyCapturesStayInOrderWhetherTheHistoryIsSharedLentOrNot)
{
    QList<ClipItem> clips;
    for (int i = 0; i < 30; ++i)
        clips.append(storedTextClip(QStringLiteral("old %1").arg(i), 3600 + i));
    preferences.setHistoryLimit(2000);
    ClipboardStore &s = storeWith(clips);

    LentClips lent = s.lendItems();
    const ClipItem *lentFirst = &lent.items.constFirst();
    QStringList lentTexts = texts(lent.items);
    QStringList expected = texts(clips);
    QList<ClipItem> held;
    for (int i = 0; i < 700; ++i) {
        // Now and then another holder shares the list, or a reader is lent it anew,
        // when the capture comes.
        if (i % 90 == 0 && i > 0)
            held = s.items();
        if (i % 90 == 45) {
            ASSERT_EQ(texts(lent.items), lentTexts) << i;
            lent = s.lendItems();
            lentTexts = texts(lent.items);
        }
        const QString text = QStringLiteral("new %1").arg(i);
        const std::optional<QUuid> id = s.add(storedTextClip(text));
        expected.prepend(text);
        ASSERT_TRUE(id.has_value()) << i;
        ASSERT_EQ(s.items().first().id, *id) << i;
        // The first one moved none of the lent clips: nothing was copied for it.
        if (i == 0) {
            EXPECT_EQ(&s.heldItems().at(1), lentFirst);
        }
    }
    EXPECT_EQ(texts(s.items()), expected);
    EXPECT_EQ(texts(held), expected.mid(700 - 630));
    EXPECT_EQ(texts(lent.items), lentTexts);

    // A copy again of a lent clip moves the store's copy only.
    s.add(storedTextClip(QStringLiteral("new 600")));
    expected.removeAll(QStringLiteral("new 600"));
    expected.prepend(QStringLiteral("new 600"));
    EXPECT_EQ(texts(s.items()), expected);
    EXPECT_EQ(texts(lent.items), lentTexts);
    lent = {};

    // Taken away at the end too, and the file holds the same.
    s.deleteItem(s.items().last());
    expected.removeLast();
    EXPECT_EQ(texts(s.items()), expected);
    s.flushHistory();
    EXPECT_EQ(texts(historyOnDisk()), expected);
}
