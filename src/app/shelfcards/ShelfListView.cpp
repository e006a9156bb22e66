/*
 * Paints each clip as a full-width row and tells which part of a row lies under a point. The
 * places come from a chain of static rectangles: the thumbnail is measured from the left edge, and
 * the pin, star, group tile and Word button each from the neighbour on their right. paintCell()
 * and partIn() use the same functions, so a change made there moves the drawing and the click
 * target together. The time and then the title take the width that is left.
 */
#include "shelfcards/ShelfListView.h"

#include "appearance/ClipTypeStyle.h"
#include "appearance/SystemColor.h"
#include "clips/ClipSourceName.h"
#include "groups/GroupIcon.h"
#include "settings/Localization.h"
#include "shelfcards/ClipCardPainter.h"
#include "shelfcards/ClipThumbnailCache.h"
#include "shelfcards/ShelfCopyShortcutBadge.h"
#include "shelfcards/ShelfGlyphs.h"
#include "shelfcards/ShelfItemsModel.h"
#include "shelfcards/PictureNotice.h"
#include "store/ClipboardStore.h"
#include "support/Clock.h"
#include "views/FavoriteStarButton.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace {
constexpr int padding = 10;
constexpr int between = 12;
constexpr int thumbnail = 44;
// The badge column is as wide as the widest badge, so thumbnails line up.
constexpr qreal badgeColumn = 46;
} // namespace

ShelfListView::ShelfListView(ClipboardStore &store, ClipboardWriter &clipboard, ShelfItemsModel &model, QWidget *parent)
    : ShelfCellView(store, clipboard, model, parent)
{
    setViewMode(ListMode);
    setResizeMode(Adjust);
    setMovement(Static);
    setSpacing(rowSpacing / 2);
    // The list's own spacing of 4 already lies outside the rows, so the margin is 12 - 4 = 8 and
    // the rows start 12 from the edge.
    setViewportMargins(12 - rowSpacing / 2, 12 - rowSpacing / 2, 12 - rowSpacing / 2, 12 - rowSpacing / 2);
    setObjectName(QStringLiteral("shelfList"));
}

QSize ShelfListView::cellSize() const
{
    // Takes off the spacing of 4 on the left and on the right: a viewport 400 wide gives rows of
    // 392. One narrower than 8 gives 0 instead of a negative width.
    return {std::max(0, viewport()->width() - rowSpacing), rowHeight};
}

void ShelfListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Rows are as wide as the view: the uniform size must be asked again.
    scheduleDelayedItemsLayout();
}

QRectF ShelfListView::rowRect(const QRect &cell)
{
    // As a QRectF, right() is x + width; QRect::right() is one less and would shift everything
    // measured from it.
    return QRectF(cell);
}

QRectF ShelfListView::pinRect(const QRect &cell)
{
    const QRectF row = rowRect(cell);
    // In a cell at 0,0 of 392 by 64 the pin starts at x 366, which puts the star at 339 and the
    // group tile at 311.
    return {row.right() - padding - 16, row.center().y() - 8, 16, 16};
}

QRectF ShelfListView::favoriteRect(const QRect &cell)
{
    const QRectF pin = pinRect(cell);
    return {pin.left() - between - 15, pin.center().y() - 7.5, 15, 15};
}

QRectF ShelfListView::groupTileRect(const QRect &cell)
{
    const QRectF star = favoriteRect(cell);
    return {star.left() - between - 16, star.center().y() - 8, 16, 16};
}

QRectF ShelfListView::wordRect(const QRect &cell, bool hasGroup)
{
    // Without a group the button moves right into the tile's place: in a 392-wide cell it starts
    // at 273 with a group and at 301 without.
    const qreal right = hasGroup ? groupTileRect(cell).left() : favoriteRect(cell).left();
    return {right - between - 26, QRectF(cell).center().y() - 11, 26, 22};
}

QRectF ShelfListView::thumbnailRect(const QRect &cell, int)
{
    const QRectF row = rowRect(cell);
    return {row.left() + padding + badgeColumn + between, row.center().y() - thumbnail / 2.0, thumbnail, thumbnail};
}

QRectF ShelfListView::groupRect(const QRect &cell, const ClipItem &item) const
{
    return store().group(item) ? groupTileRect(cell) : QRectF();
}

ShelfCellView::Part ShelfListView::partIn(const QRect &cell, const QPoint &point, const ClipItem &item) const
{
    QPainterPath shape;
    shape.addRoundedRect(rowRect(cell), 10, 10);
    // The corners outside the rounded shape belong to no part, as nothing is painted there.
    if (!shape.contains(point))
        return Part::none;
    // Pin and star answer 3 beyond their edges; with 12 between them, 6 stay free and the targets
    // cannot overlap. A point on the group tile comes out as cell.
    if (pinRect(cell).adjusted(-3, -3, 3, 3).contains(point))
        return Part::pin;
    if (favoriteRect(cell).adjusted(-3, -3, 3, 3).contains(point))
        return Part::favorite;
    if (item.kind == ClipItem::Kind::text && wordRect(cell, store().group(item).has_value()).contains(point))
        return Part::word;
    return Part::cell;
}

void ShelfListView::paintCell(QPainter &painter, const QRect &cell, int row) const
{
    const ClipItem &item = items().clip(row);
    const ClipTypeStyle::Kind &kind = items().kind(row);
    const QPalette &pal = palette();
    const QColor primary = SystemColor::primary(pal);
    const QColor secondary = SystemColor::secondary(pal);
    const QRectF box = rowRect(cell);

    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, pal.color(QPalette::Base));

    // The copy key's badge, then the thumbnail.
    const QSizeF badge = ShelfCopyShortcutBadge::size(row);
    // With an empty size nothing is drawn, and the thumbnail keeps its place because it is set by
    // badgeColumn, not by this badge.
    if (!badge.isEmpty())
        ShelfCopyShortcutBadge::paint(painter, QPointF(box.left() + padding, box.center().y() - badge.height() / 2), row,
                                      pal);
    const QRectF thumb = thumbnailRect(cell, row);
    QPainterPath thumbShape;
    thumbShape.addRoundedRect(thumb, 8, 8);
    const qreal ratio = devicePixelRatioF();
    std::optional<QImage> picture;
    ImageSafety::Refusal refusal = ImageSafety::Refusal::none;
    if (item.kind == ClipItem::Kind::image) {
        // Asked for in device pixels, so that the picture stays sharp on a scaled screen: 44 at a
        // ratio of 1.5 is 66.
        const QSize box = QSize(thumbnail, thumbnail) * ratio;
        picture = ClipThumbnailCache::shared().thumbnail(item, box, ClipThumbnailCache::Fit::fill);
        // The same box and fit as the request above. If the refusal is none as well, the row shows
        // the glyph and its usual source line.
        if (!picture)
            refusal = ClipThumbnailCache::shared().refusal(item, box, ClipThumbnailCache::Fit::fill);
    }
    const QColor tint = ClipTypeStyle::tint(kind, pal);
    if (picture) {
        painter.save();
        // The clip must end with the restore below, or the buttons and text would be cut to the
        // thumbnail.
        painter.setClipPath(thumbShape);
        // Back in logical units, the picture grows or shrinks until it covers the square: 20 by 10
        // becomes 88 by 44, and the clip cuts 22 off each side.
        const QSizeF size = QSizeF(picture->size() / ratio).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(thumb.center() - QPointF(size.width() / 2, size.height() / 2), size), *picture);
        painter.restore();
    } else {
        painter.fillPath(thumbShape, SystemColor::faded(primary, 0.06));
        ShelfGlyphs::draw(painter, ClipTypeStyle::symbol(kind), QRectF(thumb.center() - QPointF(8, 8), QSizeF(16, 16)),
                          tint, 1.8);
    }

    // The buttons at the right: pin, star, group and the Word button.
    const bool pinned = item.pinned;
    ShelfGlyphs::draw(painter, pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"), pinRect(cell).adjusted(1, 1, -1, -1),
                      pinned ? SystemColor::color(SystemColor::teal, pal) : secondary, 1.8);
    FavoriteStarButton::paint(&painter, favoriteRect(cell), FavoriteStarButton::isFavorite(item), pal);
    const std::optional<ClipGroup> group = store().group(item);
    if (group)
        GroupIcon::paint(&painter, groupTileRect(cell), *group);
    // The left edge of the leftmost button so far; the time is placed from it.
    qreal right = group ? groupTileRect(cell).left() : favoriteRect(cell).left();
    // The same condition as in partIn(): the button must be drawn exactly where it can be clicked.
    if (item.kind == ClipItem::Kind::text) {
        const QRectF word = wordRect(cell, group.has_value());
        ClipCardPainter::paintMiniButton(painter, word, QStringLiteral("doc.richtext"), pal);
        right = word.left();
    }

    // The time, then the title and its line below.
    const QFont timeFont = ClipCardPainter::sized(font(), 11, QFont::Normal);
    const QString time = relativeTime(item.createdAt, Clock::now());
    const qreal timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
    const QRectF timeBox(right - between - timeWidth, box.top(), timeWidth, box.height());
    painter.setFont(timeFont);
    painter.setPen(secondary);
    painter.drawText(timeBox, Qt::AlignRight | Qt::AlignVCenter, time);

    const qreal left = thumb.right() + between;
    // In a 392-wide row with a group and the Word button, a time 50 wide starts at 211 and the
    // title at 124, which leaves 79. A narrow row gives 0.
    const qreal width = std::max(0.0, timeBox.left() - 8 - left);
    const QFont titleFont = ClipCardPainter::sized(font(), 13, QFont::Medium);
    const QFont lineFont = ClipCardPainter::sized(font(), 11, QFont::Normal);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal lineHeight = QFontMetricsF(lineFont).height();
    // Centres both lines and the gap of 3 as one block: heights of 16 and 14 make 33, so in a
    // 64-high row at 0 the title starts at 15.5.
    const qreal top = box.center().y() - (titleHeight + 3 + lineHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(primary);
    // simplified() turns line breaks and runs of spaces into single spaces, which keeps the title
    // on one line.
    painter.drawText(QRectF(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(item.title().simplified(), Qt::ElideRight, width));
    painter.setFont(lineFont);
    painter.setPen(secondary);
    // A picture the row cannot show says why on its second line, the thumbnail being too
    // small for words.
    const QString line = ClipTypeStyle::label(kind) + QStringLiteral(" · ")
                         + (refusal != ImageSafety::Refusal::none ? PictureNotice::text(refusal)
                                                                  : ClipSourceName::shown(item.source));
    painter.drawText(QRectF(left, top + titleHeight + 3, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(lineFont).elidedText(line, Qt::ElideRight, width));
}
