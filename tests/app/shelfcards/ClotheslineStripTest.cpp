#include "ShelfTestSupport.h"
#include "PlatformTestSupport.h"

#include "shelfcards/ClipCardPainter.h"
#include "shelfcards/ClotheslineStrip.h"
#include "shelfcards/ShelfCopyShortcutBadge.h"
#include "shelfcards/ShelfItemsModel.h"

#include <QCursor>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {
using Part = ClipCardPainter::Part;

// A clip whose id starts with the given byte.
ClipItem clipWithFirstByte(quint8 first)
{
    ClipItem item = textClip(QStringLiteral("byte %1").arg(first));
    QByteArray bytes = item.id.toRfc4122();
    bytes[0] = char(first);
    item.id = QUuid::fromRfc4122(bytes);
    return item;
}

class ClotheslineStripTest : public ::testing::Test {
protected:
    void hang(int count)
    {
        f.setHistory(numberedClips(count));
        model.refresh();
    }

    void show(int width = 1200)
    {
        strip.resize(width, 223);
        strip.show();
        ASSERT_TRUE(waitUntil([&] { return strip.isVisible(); }));
        // The pointer below the line: a test that left it over a card would have that card
        // rise (by the clock) whenever the line relays out, and move its buttons.
        QCursor::setPos(strip.viewport()->mapToGlobal(QPoint(0, strip.viewport()->height() + 100)));
    }

    // A point inside a part of a card, in viewport coordinates.
    QPoint pointOn(int row, Part part) const
    {
        const QRect card = strip.cardRect(row);
        const QRectF body = ClipCardPainter::bodyRect(strip.theme());
        const QPointF slot = QPointF(card.left(), 0);
        switch (part) {
        case Part::favorite:
            return (slot + body.topLeft() + ClipCardPainter::favoriteRect().center() + QPointF(1, 0)).toPoint();
        case Part::copyTable:
            return (slot + body.topLeft() + ClipCardPainter::copyTableRect().center() + QPointF(1, 0)).toPoint();
        case Part::copyWord:
            return (slot + body.topLeft() + ClipCardPainter::copyWordRect().center() + QPointF(1, 0)).toPoint();
        default:
            return (slot + body.center()).toPoint();
        }
    }

    void move(const QPoint &point)
    {
        QMouseEvent event(QEvent::MouseMove, point, strip.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(strip.viewport(), &event);
    }

    void click(const QPoint &point)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, strip.viewport()->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(strip.viewport(), &event);
        }
    }

    RouterFixture f;
    ShelfItemsModel model{f.shelfFilter};
    ClotheslineStrip strip{f.store, f.clipboard, model};
    int dismissed = 0;
    QStringList previewed;

    void SetUp() override
    {
        model.setLimit(30);
        model.setActive(true);
        strip.dismissAfterAction = [this] { ++dismissed; };
        strip.previewItem = [this](const ClipItem &item) { previewed.append(item.text.value_or(QString())); };
    }
};

TEST_F(ClotheslineStripTest, RestingTiltComesFromTheIdsFirstByte)
{
    struct Case { quint8 byte; double tilt; };
    const Case cases[] = {{7, -1.35}, {14, -1.35}, {3, 0.0}, {6, 1.35}, {255, -1.35 + (255 % 7) * 0.45}};
    for (const Case &c : cases)
        EXPECT_NEAR(ClipCardPainter::restingTilt(clipWithFirstByte(c.byte).id), c.tilt, 1e-9) << int(c.byte);
}

TEST_F(ClotheslineStripTest, FewCardsSitCentredManyScrollFromTheLeftMargin)
{
    hang(1);
    show(1200);
    const QRect only = strip.cardRect(0);
    EXPECT_NEAR(only.center().x(), 600, 4);

    hang(40);
    // The line holds the newest 30; the rest wait for the grid, the list or a filter.
    EXPECT_EQ(model.rowCount(), 30);
    EXPECT_EQ(model.clip(29).text, QStringLiteral("clip 30"));
    const QRectF firstBody = ClipCardPainter::pose(model.clip(0).id, strip.theme(), 0)
                                 .mapRect(ClipCardPainter::bodyRect(strip.theme()));
    EXPECT_NEAR(strip.cardRect(0).left() - firstBody.left() + ClipCardPainter::bodyRect(strip.theme()).left(),
                ClotheslineStrip::sideMargin, 3);
    EXPECT_GT(strip.cardRect(29).right(), strip.viewport()->width());
}

TEST_F(ClotheslineStripTest, TheHoveredCardIsTheStoresAndLeavingOnlyClearsItsOwn)
{
    hang(3);
    show();
    const QUuid a = model.clip(0).id;
    const QUuid b = model.clip(1).id;
    move(pointOn(0, Part::card));
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), a);
    // Straight onto the neighbour.
    move(pointOn(1, Part::card));
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), b);
    // Something else set it meanwhile (another view): leaving B leaves it alone.
    f.shelfFilter.setShelfHoveredID(a);
    move(QPoint(2, 2));
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), a);
    move(pointOn(1, Part::card));
    move(QPoint(2, 2));
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), std::nullopt);
    // The shelf hid meanwhile (which forgets the hovered clip) and shows again under
    // the same card: a move of a pixel on it names it again.
    move(pointOn(1, Part::card));
    f.shelfFilter.setShelfHoveredID(std::nullopt);
    move(pointOn(1, Part::card) + QPoint(1, 0));
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), b);
}

TEST_F(ClotheslineStripTest, TheCardThatSlidesUnderTheStillPointerBecomesTheHoveredOne)
{
    // More cards than fit: the line starts at the left margin and does not re-centre.
    hang(8);
    show();
    const QPoint point = pointOn(1, Part::card);
    QCursor::setPos(strip.viewport()->mapToGlobal(point));
    if (QCursor::pos() != strip.viewport()->mapToGlobal(point))
        GTEST_SKIP() << "the pointer cannot be moved here";
    move(point);
    const ClipItem second = model.clip(1);
    ASSERT_EQ(f.shelfFilter.shelfHoveredID(), second.id);
    // Deleted under the pointer (as Delete does): the next card slides in and is hovered.
    f.shelfFilter.setShelfHoveredID(std::nullopt);
    f.store.deleteItem(second);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.shelfFilter.shelfHoveredID(), model.clip(1).id);
    EXPECT_EQ(model.clip(1).text, QStringLiteral("clip 3"));
}

TEST_F(ClotheslineStripTest, AClickDoesWhatTheCardClickPreferenceSays)
{
    hang(2);
    show();
    struct Case { CardClickAction action; QStringList written; QStringList previews; int dismissals; };
    const Case cases[] = {
        {CardClickAction::none, {}, {}, 0},
        {CardClickAction::preview, {}, {QStringLiteral("clip 1")}, 0},
        {CardClickAction::copy, {QStringLiteral("clip 1")}, {}, 1},
        // Copied and previewed: the shelf stays.
        {CardClickAction::copyAndPreview, {QStringLiteral("clip 1")}, {QStringLiteral("clip 1")}, 0},
    };
    for (const Case &c : cases) {
        f.preferences.setCardClickAction(c.action);
        const qsizetype from = f.pasteboard.writes().size();
        previewed.clear();
        dismissed = 0;
        click(pointOn(0, Part::card));
        EXPECT_EQ(f.writtenTexts(from), c.written) << int(c.action);
        EXPECT_EQ(previewed, c.previews) << int(c.action);
        EXPECT_EQ(dismissed, c.dismissals) << int(c.action);
    }
}

TEST_F(ClotheslineStripTest, TheCardsButtonsActOnTheirClip)
{
    f.setHistory({textClip(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |")), textClip(QStringLiteral("plain"))});
    model.refresh();
    show();
    f.preferences.setCardClickAction(CardClickAction::none);
    const int row = *model.row(f.store.items().first().id);

    click(pointOn(row, Part::favorite));
    EXPECT_EQ(f.store.items().first().favorite(), true);
    EXPECT_EQ(dismissed, 0);
    // The line takes the changed clip at the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.toolTipAt(pointOn(row, Part::favorite)), QStringLiteral("取消收藏"));

    // The table is found off the main thread: the shelf goes at once, the table follows.
    click(pointOn(row, Part::copyTable));
    EXPECT_EQ(dismissed, 1);
    ASSERT_TRUE(waitUntil([&] { return !f.pasteboard.writes().isEmpty(); }));
    EXPECT_EQ(f.pasteboard.writes().last().text, QStringLiteral("a\tb\n1\t2"));
    EXPECT_EQ(strip.toolTipAt(pointOn(row, Part::copyWord)), QStringLiteral("复制为 Word 格式"));

    // A text without a table: the store says so, the shelf is dismissed all the same.
    const int plain = *model.row(f.store.items().last().id);
    click(pointOn(plain, Part::copyTable));
    EXPECT_EQ(dismissed, 2);
    ASSERT_TRUE(waitUntil([&] { return f.notices.last() == qMakePair(QStringLiteral("没有识别到表格内容"), true); }));

    click(pointOn(row, Part::copyWord));
    EXPECT_EQ(dismissed, 3);
    EXPECT_TRUE(waitUntil([&] { return !f.clipboard.converting(); }));
}

TEST_F(ClotheslineStripTest, OnlyTextCardsExplainTheirKeys)
{
    f.setHistory({textClip(QStringLiteral("words")), imageClip(), filesClip({QStringLiteral("/tmp/a.mp4")})});
    model.refresh();
    show();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString tip = strip.toolTipAt(pointOn(row, Part::card));
        if (model.clip(row).kind == ClipItem::Kind::text)
            EXPECT_EQ(tip, QStringLiteral("空格 预览全文\nCtrl+P 钉为便签\nCtrl+D 收藏\nDelete 删除"));
        else
            EXPECT_EQ(tip, QString()) << row;
        // The footer buttons are on text cards only.
        Part part = Part::none;
        strip.rowAt(pointOn(row, Part::copyWord), &part);
        EXPECT_EQ(part == Part::copyWord, model.clip(row).kind == ClipItem::Kind::text) << row;
    }
    // Space finds the text card under the pointer, and only that.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QPoint global = strip.viewport()->mapToGlobal(pointOn(row, Part::card));
        QCursor::setPos(global);
        if (QCursor::pos() != global)
            GTEST_SKIP() << "the pointer cannot be moved here";
        const std::optional<ClipItem> under = strip.textClipUnderPointer();
        EXPECT_EQ(under.has_value(), model.clip(row).kind == ClipItem::Kind::text) << row;
    }
    QCursor::setPos(strip.viewport()->mapToGlobal(QPoint(2, 2)));
    EXPECT_FALSE(strip.textClipUnderPointer());
}

TEST_F(ClotheslineStripTest, BadgesNameTheFirstTenCopyKeys)
{
    EXPECT_EQ(ShelfCopyShortcutBadge::text(0), QStringLiteral("Ctrl+1"));
    EXPECT_EQ(ShelfCopyShortcutBadge::text(8), QStringLiteral("Ctrl+9"));
    EXPECT_EQ(ShelfCopyShortcutBadge::text(9), QStringLiteral("Ctrl+0"));
    EXPECT_EQ(ShelfCopyShortcutBadge::text(10), QString());
    EXPECT_TRUE(ShelfCopyShortcutBadge::size(11).isEmpty());
    EXPECT_EQ(ShelfCopyShortcutBadge::accessibleText(9), QStringLiteral("按 Ctrl+0 复制，再按 Ctrl+V 粘贴"));
}

} // namespace
