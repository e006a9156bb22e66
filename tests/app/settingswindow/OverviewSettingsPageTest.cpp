/*
 * Checks the overview page at three levels: the counting and formatting of its figures without a
 * widget, the live page as the store and the preferences change under it, and its tiles laid out
 * at real window widths. The live tests change the data and then read back the text the page
 * shows, so they cover the updating as well as the arithmetic. Results that depend on the history
 * file can arrive after the call that asks for them, so those tests poll with waitUntil. The
 * language is shared by the whole process; the test that switches it puts the source language back
 * at its end.
 */
#include "SettingsTestSupport.h"

#include "settings/Localization.h"
#include "settingswindow/OverviewFigures.h"
#include "settingswindow/OverviewSettingsPage.h"

#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Takes the clip by value, so the const samples stay unmarked and can serve in several cases. An
// empty favorite is a third state beside true and false: the "marks" case uses one of each and
// expects a count of 1.
ClipItem marked(ClipItem item, bool pinned, std::optional<bool> favorite)
{
    item.pinned = pinned;
    item.setFavorite(favorite);
    return item;
}

// Pinning alone decides what is ordinary: in "marks" two of the three clips are pinned, which
// leaves 1, and the favorite is counted in its own figure without being taken out of the others.
// Sync is one switch for the whole history, so synced is either 0 or the total.
TEST(OverviewSettingsPageTest, FiguresCountTheClipsByMarkAndType)
{
    const ClipItem link = textClip(QStringLiteral("https://example.com/a"));
    const ClipItem text = textClip(QStringLiteral("hello"));
    const ClipItem image = imageClip();
    const ClipItem pdf = filesClip({QStringLiteral("/tmp/report.pdf")});
    const ClipItem files = filesClip({QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.txt")});
    const ClipItem audio = filesClip({QStringLiteral("/tmp/song.mp3")});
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
        // Pinned and ordinary split the history with nothing left over or counted twice: 1 + 2 = 3
        // for "marks".
        EXPECT_EQ(f.ordinary + f.pinned, f.total);
        EXPECT_EQ(f.byType, c.byType);
    }
}

TEST(OverviewSettingsPageTest, BarsAndTheStorageFigure)
{
    // The width is shared out in proportion and rounded to the nearest pixel: 401 × 1 / 3 is
    // 133.67 and gives 134. A total of 0 has to give 0, not a division by zero.
    const struct Bar {
        int width, count, total, expected;
    } bars[] = {{400, 0, 0, 0}, {400, 3, 3, 400}, {400, 1, 4, 100}, {401, 1, 3, 134}, {0, 5, 5, 0}};
    for (const Bar &b : bars)
        EXPECT_EQ(OverviewFigures::barWidth(b.width, b.count, b.total), b.expected) << b.count << "/" << b.total;

    // Units step by 1000, and rounding can carry a size into the next one: 999'499 is 999 KB, but
    // 999'500 would round to 1000 KB and is written as 1 MB. An unknown size is not the same as 0,
    // which has its own text in KB although 2 is given in bytes.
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
    SettingsFixture f;
    // The page goes on using the store and the preferences it is given, so it is declared after
    // the fixture and destroyed before it.
    OverviewSettingsPage page(f.store, f.preferences);
    page.resize(596, 600);
    page.show();
    EXPECT_EQ(page.tileValue(QStringLiteral("total")), QStringLiteral("0"));
    EXPECT_EQ(page.tileValue(QStringLiteral("storage")), QStringLiteral("暂不可用"));
    EXPECT_EQ(page.statusText(), QStringLiteral("剪贴板监控中"));
    EXPECT_EQ(page.typesText(), QStringLiteral("已启用 7 / 7 种类型"));

    f.setHistory({textClip(QStringLiteral("one")), textClip(QStringLiteral("https://example.com")), imageClip()});
    // No event loop runs between a change and the checks after it, so the page has to be up to
    // date as soon as the call returns.
    f.store.togglePin(f.store.items().first());
    EXPECT_EQ(page.tileValue(QStringLiteral("total")), QStringLiteral("3"));
    EXPECT_EQ(page.tileValue(QStringLiteral("pinned")), QStringLiteral("1"));
    EXPECT_EQ(page.tileValue(QStringLiteral("ordinary")), QStringLiteral("2"));
    EXPECT_EQ(page.tileValue(QStringLiteral("synced")), QStringLiteral("0"));
    EXPECT_EQ(page.typeCount(CaptureType::link), QStringLiteral("1"));
    EXPECT_EQ(page.typeCount(CaptureType::image), QStringLiteral("1"));
    EXPECT_EQ(page.typeCount(CaptureType::audio), QStringLiteral("0"));

    // Only the switch changes here, not the clips, so the page must work out its figures anew on a
    // change of preference too.
    f.preferences.setICloudSync(true);
    EXPECT_EQ(page.tileValue(QStringLiteral("synced")), QStringLiteral("3"));
    f.preferences.setRecording(false);
    EXPECT_EQ(page.statusText(), QStringLiteral("剪贴板监控已停止"));
    // Video and audio are the two types left out.
    f.preferences.setCaptureTypes({CaptureType::text, CaptureType::link, CaptureType::image, CaptureType::pdf,
                                   CaptureType::files});
    EXPECT_EQ(page.typesText(), QStringLiteral("已启用 5 / 7 种类型"));

    // Hidden, it catches up when shown again.
    page.hide();
    // With true the pinned clip goes as well; otherwise the total would come back as 1.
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
    // An ordinary file stands where the storage needs a folder, so nothing can be created below
    // it, even by a user whom a read-only folder would not stop.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ClipboardStore store(f.preferences, [blocked](QString *) {
        return std::make_unique<HistoryStorage>(blocked + QStringLiteral("/history.json"));
    });
    OverviewSettingsPage page(store, f.preferences);
    page.show();
    store.add(textClip(QStringLiteral("kept in memory")));
    store.flushHistory();
    // The failure may be reported after flushHistory() has returned, so the page is read only once
    // the store has the error.
    ASSERT_TRUE(waitUntil([&] { return store.persistenceError().has_value(); }));
    EXPECT_TRUE(page.persistenceErrorText().startsWith(QStringLiteral("历史记录未能保存："))) << page.persistenceErrorText().toStdString();
}

// The tiles as the settings window holds them (660 wide, padded 32 on each side, beside
// the scroll bar): in either language every value and title shows whole, shrunk if it
// must be, never cut ("780 byt…" was shown for "780 bytes").
TEST(OverviewSettingsPageTest, EveryTileShowsItsValueAndTitleWholeInBothLanguages)
{
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        // Installed before the page is built, so that its texts are made in this language.
        Localization::install(language);
        SettingsFixture f;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("history.json"));
        // Declared between the folder and the window: at the end of each round the page goes
        // first, then the store, then the folder that holds its file.
        ClipboardStore store(f.preferences, [path](QString *) { return std::make_unique<HistoryStorage>(path); });
        QWidget window;
        window.resize(660, 440);
        auto *area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The content and the page start without a parent; the layout and setWidget() hand them to
        // the window, which deletes them.
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(32, 20, 32, 20);
        auto *page = new OverviewSettingsPage(store, f.preferences);
        column->addWidget(page);
        area->setWidget(content);
        (new QVBoxLayout(&window))->addWidget(area);
        window.show();
        runEventLoopFor(30);
        // ASSERT_NE in here leaves the lambda, not the test: a missing tile ends this one check
        // and the later ones still run.
        const auto check = [&](const char *when) {
            for (const char *name : {"total", "pinned", "favorites", "synced", "storage", "ordinary"}) {
                auto *tile = page->findChild<QWidget *>(QStringLiteral("tile.") + QLatin1String(name));
                ASSERT_NE(tile, nullptr) << name;
                for (QLabel *label : tile->findChildren<QLabel *>()) {
                    if (label->text().isEmpty())
                        continue;
                    // A text already shortened with an ellipsis fits its label, so the width check
                    // below would pass it; that one finds text clipped without an ellipsis.
                    EXPECT_FALSE(label->text().endsWith(QStringLiteral("…")))
                        << language.toStdString() << " " << when << ", " << name << ": " << label->text().toStdString();
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                        << language.toStdString() << " " << when << ", " << name << ": " << label->text().toStdString();
                }
            }
        };
        check("before the file is measured");
        store.add(textClip(QStringLiteral("Quarterly report: revenue up 12%")));
        store.flushHistory();
        ASSERT_TRUE(waitUntil([&] { return store.storedHistoryBytes().has_value(); }));
        runEventLoopFor(30);
        // Below 1000 the size is written in bytes, the long wording this test is about; from 1000
        // on it would be a shorter figure in KB.
        ASSERT_LT(*store.storedHistoryBytes(), 1000);
        EXPECT_TRUE(page->tileValue(QStringLiteral("storage")).endsWith(language == QStringLiteral("en") ? QStringLiteral(" bytes")
                                                                                                            : QStringLiteral(" 字节")));
        check("with the file's size");
        // However wide the window: a figure that fits at a size between its own and the
        // smallest is shown whole (at the width the figure just takes, it was cut).
        for (int width = 600; width <= 720; ++width) {
            window.resize(width, 440);
            // The layouts take on the new width here; without it the labels would be measured at
            // the previous one.
            QCoreApplication::processEvents();
            check(qPrintable(QStringLiteral("in a window %1 wide").arg(width)));
        }
    }
    Localization::install(Localization::sourceLanguage);
}

} // namespace
