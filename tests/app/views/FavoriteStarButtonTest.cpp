/*
 * Checks two small pieces that the clip views share, the favourite star and the entry that cleans
 * links, each against a store from the StoreTest fixture. The star is followed both ways: a click
 * has to reach the store and the history on disk, and a change in the store has to reach the star.
 * The link entry is asked whether it has something to offer, then run, and its result is followed
 * to the clipboard, the store and the notice. storeWith comes first in the cases for links because
 * it also sets up the clipboard that the entry is given.
 */
#include "clipmenu/CleanURLMenu.h"
#include "StoreTestSupport.h"
#include "views/FavoriteStarButton.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

using namespace storetest;

namespace {

class SharedClipPiecesTest : public StoreTest {};

// Counts only fully opaque pixels of exactly this colour. QColor::rgb() always reports full
// opacity, so without the separate alpha test a half-transparent pixel of the same colour would
// count too.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb() && image.pixelColor(x, y).alpha() == 255;
    return count;
}

} // namespace

TEST_F(SharedClipPiecesTest, TheStarFlipsTheFavouriteThroughTheStoreAndFollowsIt)
{
    ClipboardStore &store = storeWith({storedTextClip(QStringLiteral("第一条"))});
    FavoriteStarButton star(store.items().first(), store, 14);
    EXPECT_FALSE(star.isFavorite()); // an absent mark is no favourite
    EXPECT_EQ(star.toolTip(), QStringLiteral("收藏"));
    EXPECT_EQ(star.accessibleName(), QStringLiteral("收藏第一条"));

    star.click();
    // Asked of the store again after the click, because a clip taken earlier could still carry the
    // old mark.
    EXPECT_EQ(store.items().first().favorite(), true);
    // Flushed so that the file holds the new mark by the time it is read back.
    store.flushHistory();
    EXPECT_EQ(historyOnDisk().first().favorite(), true);
    EXPECT_TRUE(star.isFavorite());
    // The words name what the next click does, not the present state, so a favourite offers to be
    // removed.
    EXPECT_EQ(star.toolTip(), QStringLiteral("取消收藏"));
    EXPECT_EQ(star.accessibleName(), QStringLiteral("取消收藏第一条"));

    // A change made elsewhere (the list's menu, the shelf) shows here too.
    store.toggleFavorite(store.items().first());
    // Nothing in this case tells the star to refresh; it has to learn of the change from the
    // store.
    EXPECT_FALSE(star.isFavorite());
    EXPECT_EQ(star.toolTip(), QStringLiteral("收藏"));
}

TEST_F(SharedClipPiecesTest, TheStarIsFilledYellowOnlyForAFavourite)
{
    const QPalette palette;
    const QColor yellow = FavoriteStarButton::colorFor(true, palette);
    EXPECT_EQ(FavoriteStarButton::colorFor(false, palette), palette.color(QPalette::PlaceholderText));
    QImage filled(40, 40, QImage::Format_ARGB32);
    QImage outline(40, 40, QImage::Format_ARGB32);
    for (auto [image, favorite] : {std::pair{&filled, true}, std::pair{&outline, false}}) {
        // A new image has undefined pixels, and the alpha checks below need an empty ground. The
        // painter ends with each pass of the loop, before the pixels are counted.
        image->fill(Qt::transparent);
        QPainter painter(image);
        FavoriteStarButton::paint(&painter, QRectF(0, 0, 40, 40), favorite, palette);
    }
    // A floor out of 1600 pixels, not the exact area of the star, which leaves room for edge
    // pixels of another shade.
    EXPECT_GT(pixelsOf(filled, yellow), 300);
    // The outline leaves the star's middle empty.
    EXPECT_EQ(outline.pixelColor(20, 22).alpha(), 0);
    EXPECT_EQ(pixelsOf(outline, yellow), 0);
}

TEST_F(SharedClipPiecesTest, CleanURLShowsOnlyWhenCleaningChangesTheText)
{
    struct Case {
        const char *text;
        std::optional<QString> offered; // what the entry writes; none: not shown
    };
    // Blanks around a clean link, or clean links one to a line, are already what the entry would
    // write, so it is not shown. Words around a link are enough to show it, even when the link
    // itself loses nothing. Several links are written one to a line, and only the tracking
    // parameters go: id=3 stays.
    const Case cases[] = {
        {"https://example.com/a", std::nullopt},
        {"  https://example.com/a\n", std::nullopt},
        {"https://example.com/a\nhttps://example.org/b", std::nullopt},
        {"https://example.com/a?utm_source=x&id=3", QStringLiteral("https://example.com/a?id=3")},
        {"看这个 https://example.com/a 不错", QStringLiteral("https://example.com/a")},
        {"one https://a.example/x?utm_medium=m and https://b.example/y?fbclid=1 two",
         QStringLiteral("https://a.example/x\nhttps://b.example/y")},
        {"no links here", std::nullopt},
    };
    storeWith({}); // and the clipboard the menu copies to
    for (const Case &c : cases) {
        const CleanURLMenu entry{storedTextClip(QString::fromUtf8(c.text)), clipboard.get(), {}};
        QMenu menu;
        QAction *action = entry.addTo(&menu);
        EXPECT_EQ(action != nullptr, c.offered.has_value()) << c.text;
        EXPECT_EQ(entry.isShown(), c.offered.has_value()) << c.text;
        // Without an entry there is no title or tooltip to compare.
        if (!action)
            continue;
        EXPECT_EQ(action->text(), QStringLiteral("清理 URL"));
        EXPECT_EQ(action->toolTip(), QStringLiteral("清理后：") + *c.offered) << c.text;
    }
    // A clip without text has nothing to clean.
    EXPECT_FALSE((CleanURLMenu{imageClip(QStringLiteral("p"), 10), clipboard.get(), {}}.isShown()));
}

TEST_F(SharedClipPiecesTest, CleanURLWritesTheCleanedLinkAsANewClipThenDismisses)
{
    ClipboardStore &store = storeWith({});
    // This clip is never put into the store, so the single item found there later is the one that
    // running the entry adds.
    ClipItem clip = storedTextClip(QStringLiteral("读 https://news.example/p?id=7&utm_campaign=spring 吧"));
    clip.source = QStringLiteral("Firefox");
    int dismissed = 0;
    const CleanURLMenu entry{clip, clipboard.get(), [&] { ++dismissed; }};
    QPushButton button;
    entry.configure(&button);
    EXPECT_FALSE(button.isHidden());
    EXPECT_EQ(button.accessibleName(), QStringLiteral("清理 URL 并复制"));
    entry.run();
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("https://news.example/p?id=7"));
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().text, QStringLiteral("https://news.example/p?id=7"));
    // The new clip keeps the source of the clip it was cleaned from.
    EXPECT_EQ(store.items().first().source, QStringLiteral("Firefox"));
    EXPECT_EQ(store.notice(), QStringLiteral("已清理 URL：https://news.example/p?id=7"));
    EXPECT_EQ(dismissed, 1);

    // A bar button hides itself for a text with nothing to clean.
    CleanURLMenu{storedTextClip(QStringLiteral("plain words")), clipboard.get(), {}}.configure(&button);
    // The same button was not hidden after the first configure, so this shows that configure hides
    // it and not just how it started.
    EXPECT_TRUE(button.isHidden());
}
