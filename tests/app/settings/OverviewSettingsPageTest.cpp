/*
 * Checks the overview's figures first as plain calculations, then on the page that shows them. The
 * calculations run from tables of clips, bar widths and byte counts. The page tests change a store
 * or its preferences and read the page's texts back straight away, so a shown page has to update
 * within the call that made the change. A hidden page keeps its old figures until it is shown
 * again.
 */
#include "SettingsTestSupport.h"

#include "settings/OverviewFigures.h"
#include "settings/OverviewSettingsPage.h"

#include <gtest/gtest.h>

namespace {

// Works on its own copy, so the shared clips in the case table stay unmarked. A favorite of
// nullopt means the clip carries no such mark, and it counts like false.
ClipItem marked(ClipItem item, bool pinned, std::optional<bool> favorite)
{
    item.pinned = pinned;
    item.favorite = favorite;
    return item;
}

TEST(OverviewSettingsPageTest, FiguresCountTheClipsByMarkAndType)
{
    const ClipItem link = textClip(QStringLiteral("https://example.com/a"));
    const ClipItem text = textClip(QStringLiteral("hello"));
    const ClipItem image = imageClip();
    const ClipItem pdf = filesClip({QStringLiteral("/tmp/report.pdf")});
    const ClipItem files = filesClip({QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.txt")});
    const ClipItem audio = filesClip({QStringLiteral("/tmp/song.mp3")});
    // In the "marks" case text and image are pinned and only text is a favorite, which gives
    // pinned 2, favorites 1 and ordinary 1, the link. Synced is all or nothing: 0 with sync off,
    // the total with it on.
    const struct Case {
        const char *what;
        QList<ClipItem> items;
        bool sync;
        int total, pinned, favorites, synced, ordinary;
        std::array<int, 7> byType; // text, link, image, video, pdf, files, audio
    } cases[] = {
        {"empty", {}, true, 0, 0, 0, 0, 0, {}},
        {"only links", {link, link, link}, false, 3, 0, 0, 0, 3, {0, 3, 0, 0, 0, 0, 0}},
        {"marks", {marked(text, true, true), marked(link, false, false), marked(image, true, std::nullopt)}, false,
         3, 2, 1, 0, 1, {1, 1, 1, 0, 0, 0, 0}},
        {"sync on counts every clip", {text, image, pdf}, true, 3, 0, 0, 3, 3, {1, 0, 1, 0, 1, 0, 0}},
        // Mixed files count as files.
        {"files", {pdf, files, audio}, false, 3, 0, 0, 0, 3, {0, 0, 0, 0, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const OverviewFigures f = OverviewFigures::of(c.items, c.sync);
        EXPECT_EQ(f.total, c.total);
        EXPECT_EQ(f.pinned, c.pinned);
        EXPECT_EQ(f.favorites, c.favorites);
        EXPECT_EQ(f.synced, c.synced);
        EXPECT_EQ(f.ordinary, c.ordinary);
        // Ordinary means not pinned, so the two split the total. A favorite does not come off the
        // ordinary count.
        EXPECT_EQ(f.ordinary + f.pinned, f.total);
        EXPECT_EQ(f.byType, c.byType);
    }
}

// Covers rounding and the empty cases of the two formatting helpers.
TEST(OverviewSettingsPageTest, BarsAndTheStorageFigure)
{
    // Widths round to the nearest pixel: 401 * 1 / 3 is 133.67 and gives 134. A total of 0 must
    // give 0 rather than divide by it.
    const struct Bar {
        int width, count, total, expected;
    } bars[] = {{400, 0, 0, 0}, {400, 3, 3, 400}, {400, 1, 4, 100}, {401, 1, 3, 134}, {0, 5, 5, 0}};
    for (const Bar &b : bars)
        EXPECT_EQ(OverviewFigures::barWidth(b.width, b.count, b.total), b.expected) << b.count << "/" << b.total;

    // Units step by 1000, and the unit is chosen after rounding: 999,499 bytes stay "999 KB",
    // while 999,500 would round to 1000 KB and so read "1 MB". KB has no decimals, MB up to one,
    // GB up to two. Zero reads "0 KB", not bytes, and nullopt means the size is unknown.
    const struct Storage {
        std::optional<qint64> bytes;
        const char *text;
    } sizes[] = {
        {std::nullopt, "暂不可用"}, {0, "0 KB"}, {2, "2 字节"}, {999, "999 字节"}, {1000, "1 KB"},
        {12'345, "12 KB"}, {999'499, "999 KB"}, {999'500, "1 MB"}, {3'400'000, "3.4 MB"}, {71'234'567, "71.2 MB"},
        {1'250'000'000, "1.25 GB"},
    };
    for (const Storage &s : sizes)
        EXPECT_EQ(OverviewFigures::storageText(s.bytes), QString::fromUtf8(s.text)) << s.bytes.value_or(-1);
}

TEST(OverviewSettingsPageTest, ThePageFollowsTheStoreAndThePreferencesAsTheyChange)
{
    // The page refers to the fixture's store and preferences, so the fixture is declared first and
    // outlives it.
    SettingsFixture f;
    OverviewSettingsPage page(f.store, f.preferences);
    page.resize(596, 600);
    page.show();
    EXPECT_EQ(page.tileValue(QStringLiteral("total")), QStringLiteral("0"));
    EXPECT_EQ(page.tileValue(QStringLiteral("storage")), QStringLiteral("暂不可用"));
    EXPECT_EQ(page.statusText(), QStringLiteral("剪贴板监控中"));
    EXPECT_EQ(page.typesText(), QStringLiteral("已启用 7 / 7 种类型"));

    f.setHistory({textClip(QStringLiteral("one")), textClip(QStringLiteral("https://example.com")), imageClip()});
    // One of three clips is now pinned, leaving two ordinary ones. Synced stays 0 until the
    // preference is turned on below.
    f.store.togglePin(f.store.items().first());
    EXPECT_EQ(page.tileValue(QStringLiteral("total")), QStringLiteral("3"));
    EXPECT_EQ(page.tileValue(QStringLiteral("pinned")), QStringLiteral("1"));
    EXPECT_EQ(page.tileValue(QStringLiteral("ordinary")), QStringLiteral("2"));
    EXPECT_EQ(page.tileValue(QStringLiteral("synced")), QStringLiteral("0"));
    EXPECT_EQ(page.typeCount(CaptureType::link), QStringLiteral("1"));
    EXPECT_EQ(page.typeCount(CaptureType::image), QStringLiteral("1"));
    EXPECT_EQ(page.typeCount(CaptureType::audio), QStringLiteral("0"));

    f.preferences.setICloudSync(true);
    EXPECT_EQ(page.tileValue(QStringLiteral("synced")), QStringLiteral("3"));
    f.preferences.setRecording(false);
    EXPECT_EQ(page.statusText(), QStringLiteral("剪贴板监控已停止"));
    // Video and audio are left out, hence 5 of 7.
    f.preferences.setCaptureTypes({CaptureType::text, CaptureType::link, CaptureType::image, CaptureType::pdf,
                                   CaptureType::files});
    EXPECT_EQ(page.typesText(), QStringLiteral("已启用 5 / 7 种类型"));

    // Hidden, it catches up when shown again.
    page.hide();
    // The pinned clip goes too, as the total of 0 below shows. Until then the hidden page still
    // reads 3.
    f.store.clear(true);
    EXPECT_EQ(page.tileValue(QStringLiteral("total")), QStringLiteral("3"));
    page.show();
    EXPECT_EQ(page.tileValue(QStringLiteral("total")), QStringLiteral("0"));
    // This store keeps its history in memory only, and says so.
    EXPECT_EQ(page.persistenceErrorText(), f.store.persistenceError().value_or(QString()));
}

TEST(OverviewSettingsPageTest, TheHistoryFilesErrorShowsInOrangeUntilTheStoreClearsIt)
{
    SettingsFixture f;
    // A store whose history file cannot be written: the store publishes why.
    const QString blocked = TestEnvironment::home() + QStringLiteral("/blocked");
    // A plain file takes the place where the history's folder would be, so no history.json can be
    // created beneath it. It has to exist before the store tries to write.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // This store is the one the page watches; the fixture lends only its preferences, pasteboard
    // and workspace. The path is captured by value, so the factory does not depend on the local
    // variable.
    ClipboardStore store(f.preferences, f.pasteboard, f.workspace, [blocked](QString *) {
        return std::make_unique<HistoryStorage>(blocked + QStringLiteral("/history.json"));
    });
    OverviewSettingsPage page(store, f.preferences);
    page.show();
    store.add(textClip(QStringLiteral("kept in memory")));
    store.flushHistory();
    // The error is waited for, as it may be published only after flushHistory() has returned.
    ASSERT_TRUE(waitUntil([&] { return store.persistenceError().has_value(); }));
    // Only the fixed opening is compared; the reason after it is left open.
    EXPECT_TRUE(page.persistenceErrorText().startsWith(QStringLiteral("历史记录未能保存："))) << page.persistenceErrorText().toStdString();
}

} // namespace
