/*
 * Lays the shelf out as a grid of cards and paints each one. A resize picks the number and width
 * of the columns, which sets the cell size; the rectangle functions then divide a cell into card,
 * star, group tile and Word button. Painting and hit testing use the same rectangles, so a click
 * lands on what is seen. Header and footer are filled from the right, each piece moving the edge
 * for the next, and the type label and source name are elided to the room left over.
 */
#include "shelfcards/ShelfGridView.h"

#include "appearance/ClipTypeStyle.h"
#include "appearance/SystemColor.h"
#include "clips/ClipSourceName.h"
#include "groups/GroupIcon.h"
#include "shelfcards/ClipCardPainter.h"
#include "shelfcards/ClipThumbnailCache.h"
#include "shelfcards/ShelfCopyShortcutBadge.h"
#include "shelfcards/ShelfGlyphs.h"
#include "shelfcards/PictureNotice.h"
#include "shelfcards/ShelfItemsModel.h"
#include "store/ClipboardStore.h"
#include "support/Clock.h"
#include "views/FavoriteStarButton.h"
#include "views/WrappedText.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace {
constexpr int inset = 12;
constexpr int headerHeight = 14;
constexpr int footerHeight = 22;
// Lies both above and below the content, so header, footer and gaps take 14 + 22 + 2 * 8 = 52 of
// the height inside the insets.
constexpr int gap = 8;
} // namespace

ShelfGridView::ShelfGridView(ClipboardStore &store, ClipboardWriter &clipboard, ShelfItemsModel &model, QWidget *parent)
    : ShelfCellView(store, clipboard, model, parent)
{
    setViewMode(IconMode);
    setFlow(LeftToRight);
    setWrapping(true);
    setResizeMode(Adjust);
    setMovement(Static);
    // The space between cards is part of the cells, so the list must add none. The bare `spacing`
    // used below is this class's constant, not QListView's getter of that name.
    setSpacing(0);
    setViewportMargins(spacing / 2, spacing / 2, spacing / 2, spacing / 2);
    setObjectName(QStringLiteral("shelfGrid"));
}

ShelfGridView::Columns ShelfGridView::columns(int width)
{
    Columns result;
    // n columns need n * minimumColumn + (n - 1) * spacing, so adding one spacing to the width
    // makes a plain division give the count. With a minimum of 200 and a spacing of 10, say, a
    // width of 630 gives 640 / 210 = 3 columns of (630 - 20) / 3 = 203. A view too narrow for one
    // column still gets one.
    result.count = std::max(1, (width + spacing) / (minimumColumn + spacing));
    // The lower bound matters for a single column in a narrow view, where the card comes out wider
    // than the view; at the upper bound the rest of the row stays empty.
    result.width = std::clamp((width - spacing * (result.count - 1)) / result.count, minimumColumn, maximumColumn);
    return result;
}

QSize ShelfGridView::cellSize() const
{
    return {m_columns.width + spacing, cardHeight + spacing};
}

void ShelfGridView::resizeEvent(QResizeEvent *event)
{
    // Half the spacing lies in every cell and the other half in the viewport's margin,
    // so the padding outside the cards is 14 all round.
    m_columns = columns(viewport()->width() - spacing);
    // cellSize() reads m_columns, so that has to be updated first, and the base class should
    // handle the resize with the new grid already set.
    setGridSize(cellSize());
    QListView::resizeEvent(event);
}

QRectF ShelfGridView::cardRect(const QRect &cell)
{
    return QRectF(cell).adjusted(spacing / 2.0, spacing / 2.0, -spacing / 2.0, -spacing / 2.0);
}

QRectF ShelfGridView::favoriteRect(const QRect &cell)
{
    const QRectF card = cardRect(cell);
    return {card.right() - inset - 13, card.top() + inset, 13, 13};
}

QRectF ShelfGridView::wordRect(const QRect &cell)
{
    const QRectF card = cardRect(cell);
    // As tall as the footer and in its right corner, so the button fills the footer's height.
    return {card.right() - inset - 26, card.bottom() - inset - 22, 26, 22};
}

QRectF ShelfGridView::groupRect(const QRect &cell, const ClipItem &item) const
{
    if (!store().group(item))
        return {};
    // A 14 tile beside a 13 star: starting half a pixel higher puts both on the same centre line.
    const QRectF star = favoriteRect(cell);
    return {star.left() - 6 - 14, star.top() - 0.5, 14, 14};
}

ShelfCellView::Part ShelfGridView::partIn(const QRect &cell, const QPoint &point, const ClipItem &item) const
{
    const QRectF card = cardRect(cell);
    // The same rounded shape that paintCell() fills, so the corners outside the curve and the
    // space between cards belong to no part.
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    if (!shape.contains(point))
        return Part::none;
    // The margin of 3 makes a 19 by 19 target of the 13 by 13 star. The buttons are tested before
    // the card, which contains them.
    if (favoriteRect(cell).adjusted(-3, -3, 3, 3).contains(point))
        return Part::favorite;
    // Only text clips have this button painted; elsewhere the spot counts as the card.
    if (item.kind == ClipItem::Kind::text && wordRect(cell).contains(point))
        return Part::word;
    return Part::cell;
}

void ShelfGridView::paintCell(QPainter &painter, const QRect &cell, int row) const
{
    const ClipItem &item = items().clip(row);
    const ClipTypeStyle::Kind &kind = items().kind(row);
    const QPalette &pal = palette();
    const QColor primary = SystemColor::primary(pal);
    const QColor secondary = SystemColor::secondary(pal);
    const QRectF card = cardRect(cell);

    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    painter.fillPath(shape, pal.color(QPalette::Base));
    painter.setPen(QPen(SystemColor::faded(primary, 0.08), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    const QRectF inner = card.adjusted(inset, inset, -inset, -inset);

    // Header: type, time, then pin, group and star at the right.
    const QColor tint = ClipTypeStyle::tint(kind, pal);
    ShelfGlyphs::draw(painter, ClipTypeStyle::symbol(kind), QRectF(inner.left(), inner.top() + 1, 12, 12), tint, 1.8);
    const QRectF star = favoriteRect(cell);
    FavoriteStarButton::paint(&painter, star.adjusted(1, 1, -1, -1), FavoriteStarButton::isFavorite(item), pal);
    // `right` is the edge where the next header piece has to end; each piece present moves it 6
    // beyond its own left side.
    qreal right = star.left() - 6;
    if (const std::optional<ClipGroup> group = store().group(item)) {
        const QRectF tile = groupRect(cell, item);
        GroupIcon::paint(&painter, tile, *group);
        right = tile.left() - 6;
    }
    if (item.pinned) {
        const QRectF pin(right - 9, inner.top() + 2.5, 9, 9);
        ShelfGlyphs::draw(painter, QStringLiteral("pin.fill"), pin, tint, 1.8);
        right = pin.left() - 6;
    }
    const QFont timeFont = ClipCardPainter::sized(font(), 10, QFont::Normal);
    const QString time = relativeTime(item.createdAt, Clock::now());
    const qreal timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
    painter.setFont(timeFont);
    painter.setPen(secondary);
    // The time gets its full width; in a narrow card it is the label that gives way.
    painter.drawText(QRectF(right - timeWidth, inner.top(), timeWidth, headerHeight), Qt::AlignRight | Qt::AlignVCenter,
                     time);
    const QFont labelFont = ClipCardPainter::sized(font(), 11, QFont::DemiBold);
    // The label begins after the 12 wide symbol and a gap of 6, and ends 4 before the time. The
    // lower limit of 0 avoids a negative width when the pieces at the right use up the row.
    const QRectF labelBox(inner.left() + 18, inner.top(), std::max(0.0, right - timeWidth - 4 - inner.left() - 18),
                          headerHeight);
    painter.setFont(labelFont);
    painter.setPen(tint);
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(labelFont).elidedText(ClipTypeStyle::label(kind), Qt::ElideRight, labelBox.width()));

    // The content.
    const QRectF area(inner.left(), inner.top() + headerHeight + gap, inner.width(),
                      inner.height() - headerHeight - footerHeight - 2 * gap);
    switch (item.kind) {
    case ClipItem::Kind::text:
        WrappedText::draw(painter, area, item.text.value_or(item.title()), ClipCardPainter::sized(font(), 12, QFont::Normal), 6, primary);
        break;
    case ClipItem::Kind::image: {
        const qreal ratio = devicePixelRatioF();
        // Asked for in device pixels to stay sharp: at a ratio of 2, an area of 200 by 100 asks
        // for 400 by 200.
        const QSize box = (area.size() * ratio).toSize();
        std::optional<QImage> picture = ClipThumbnailCache::shared().thumbnail(item, box, ClipThumbnailCache::Fit::inside);
        // A missing picture has two meanings: refused, which is explained in the card, or merely
        // not there, which leaves the area blank in this paint.
        const ImageSafety::Refusal refusal =
            picture ? ImageSafety::Refusal::none
                    : ClipThumbnailCache::shared().refusal(item, box, ClipThumbnailCache::Fit::inside);
        if (refusal != ImageSafety::Refusal::none) {
            WrappedText::draw(painter, area, PictureNotice::text(refusal), ClipCardPainter::sized(font(), 12, QFont::Normal),
                              3, secondary);
        } else if (picture) {
            // Back to logical units, then fitted to the area, enlarging too: 100 by 50 in an area
            // of 200 by 120 becomes 200 by 100.
            const QSizeF size = QSizeF(picture->size() / ratio).scaled(area.size(), Qt::KeepAspectRatio);
            const QRectF target(area.left(), area.top(), size.width(), size.height());
            QPainterPath clip;
            clip.addRoundedRect(target, 5, 5);
            // The clip must be undone before the footer is drawn, or it would be cut to the
            // picture's shape.
            painter.save();
            painter.setClipPath(clip);
            painter.drawImage(target, *picture);
            painter.restore();
        }
        break;
    }
    case ClipItem::Kind::files:
        ShelfGlyphs::draw(painter, QStringLiteral("folder"), QRectF(area.left(), area.top() + 1, 14, 14), primary, 1.7);
        WrappedText::draw(painter, area.adjusted(20, 0, 0, 0), item.title(), ClipCardPainter::sized(font(), 12, QFont::Medium), 3,
                          primary);
        break;
    }

    // Footer: source, the copy key's badge and the Word button.
    const QRectF footer(inner.left(), inner.bottom() - footerHeight, inner.width(), footerHeight);
    // Works like `right` in the header: the button and then the badge each move it left, and the
    // source name gets the rest.
    qreal footerRight = footer.right();
    if (item.kind == ClipItem::Kind::text) {
        ClipCardPainter::paintMiniButton(painter, wordRect(cell), QStringLiteral("doc.richtext"), pal);
        footerRight = wordRect(cell).left() - 6;
    }
    // Empty from row 10 on, where the source name gains the room.
    const QSizeF badge = ShelfCopyShortcutBadge::size(row);
    if (!badge.isEmpty()) {
        ShelfCopyShortcutBadge::paint(painter, QPointF(footerRight - badge.width(), footer.center().y() - badge.height() / 2),
                                      row, pal);
        footerRight -= badge.width() + 6;
    }
    const QFont sourceFont = ClipCardPainter::sized(font(), 10, QFont::Normal);
    painter.setFont(sourceFont);
    painter.setPen(secondary);
    const QRectF sourceBox(footer.left(), footer.top(), std::max(0.0, footerRight - footer.left()), footer.height());
    painter.drawText(sourceBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(sourceFont).elidedText(ClipSourceName::shown(item.source), Qt::ElideRight, sourceBox.width()));
}
