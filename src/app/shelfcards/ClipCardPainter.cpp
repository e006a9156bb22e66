/*
 * Draws one clip card and tells which part of it a point meets, both from the same static
 * rectangles, so moving a button here moves its click area too. Painting and hit testing share one
 * pose: paintEntry applies it to the painter, hitTest sends the point back through its inverse.
 * Two coordinate systems meet: the slot, in which peg and body are placed, and the body, whose
 * origin is its own top-left and in which the buttons and content are laid out. No state is kept
 * between calls; what varies arrives in Content and Look.
 */
#include "shelfcards/ClipCardPainter.h"

#include "appearance/SoftShadow.h"
#include "appearance/SystemColor.h"
#include "clips/ClipSourceName.h"
#include "clothesline/ClotheslinePeg.h"
#include "groups/GroupIcon.h"
#include "shelfcards/PictureNotice.h"
#include "shelfcards/ShelfGlyphs.h"
#include "views/FavoriteStarButton.h"
#include "views/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
// The inset leaves an inner box of 162 by 140 in the 188 by 166 card. Less the header of 16, the
// footer of 22 and two gaps of 10, the content is 82 high.
constexpr qreal inset = 13;
constexpr qreal corner = 13;
constexpr qreal headerHeight = 16;
constexpr qreal footerHeight = 22;
constexpr qreal gap = 10;

// Runs straight from `from` at t = 0 to `to` at t = 1 and does not clamp t: mix(9, 14, 0.5) is
// 11.5.
qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

bool isText(const ClipCardPainter::Content &content)
{
    return content.item.kind == ClipItem::Kind::text;
}

} // namespace

void ClipCardPainter::paintMiniButton(QPainter &painter, const QRectF &box, const QString &symbol, const QPalette &palette)
{
    QPainterPath shape;
    // Half a unit inwards, so that the border, 1 wide and centred on the path, stays inside the
    // box instead of straddling its edge.
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(shape, SystemColor::faded(SystemColor::primary(palette), 0.06));
    painter.setPen(QPen(SystemColor::faded(SystemColor::primary(palette), 0.16), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    ShelfGlyphs::draw(painter, symbol, QRectF(box.center() - QPointF(6.5, 6.5), QSizeF(13, 13)),
                      SystemColor::primary(palette), 1.6);
}

qreal ClipCardPainter::restingTilt(const QUuid &id)
{
    // Taken from the id, the tilt survives repaints and reordering. A first byte of 200 gives 200
    // mod 7 = 4 and so 4 x 0.45 - 1.35 = 0.45 degrees; the range is -1.35 to 1.35.
    const quint8 first = quint8(id.toRfc4122().at(0));
    return (first % 7) * 0.45 - 1.35;
}

QRectF ClipCardPainter::pegRect(ClotheslineTheme theme)
{
    return QRectF(cardWidth / 2 - ClotheslinePeg::width / 2, entryTop, ClotheslinePeg::width,
                  ClotheslinePeg::height(theme));
}

QRectF ClipCardPainter::bodyRect(ClotheslineTheme theme)
{
    // The card slides 10 up under its peg.
    return QRectF(0, entryTop + ClotheslinePeg::height(theme) - 10, cardWidth, cardHeight);
}

QTransform ClipCardPainter::pose(const QUuid &id, ClotheslineTheme theme, qreal hover)
{
    Q_UNUSED(theme)
    const QPointF pivot(cardWidth / 2, entryTop);
    // These calls act on a point in reverse: the pivot goes to the origin, the card is scaled,
    // then tilted, and the pivot goes back. The middle of the peg's top edge therefore stays put
    // while the card turns and grows.
    QTransform transform;
    transform.translate(pivot.x(), pivot.y());
    transform.rotate(restingTilt(id) * (1 - hover));
    const qreal scale = 1 + 0.025 * hover;
    transform.scale(scale, scale);
    transform.translate(-pivot.x(), -pivot.y());
    return transform;
}

QRectF ClipCardPainter::favoriteRect()
{
    return QRectF(cardWidth - inset - 14, inset + 1, 14, 14);
}

QRectF ClipCardPainter::copyWordRect()
{
    // The bottom right corner of the inner box: x 149, y 131, 26 by 22. The table button follows
    // from it, 6 to the left, at x 117.
    return QRectF(cardWidth - inset - 26, cardHeight - inset - footerHeight, 26, footerHeight);
}

QRectF ClipCardPainter::copyTableRect()
{
    return copyWordRect().translated(-26 - 6, 0);
}

ClipCardPainter::Part ClipCardPainter::hitTest(const QPointF &point, const Content &content, const Look &look)
{
    bool invertible = false;
    // Undoing the pose on the point lets a tilted or grown card be tested against upright
    // rectangles. look.hover must be the value the card is painted with, or the edges differ from
    // those on screen. A transform without an inverse yields the identity here, hence the check
    // after the mapping.
    const QPointF local = pose(content.item.id, look.theme, look.hover).inverted(&invertible).map(point);
    if (!invertible)
        return Part::none;
    // The body is asked first, so the 10 it shares with the peg belongs to the body and its
    // buttons. The rest of the peg counts as the card itself.
    const QRectF body = bodyRect(look.theme);
    if (!body.contains(local))
        return pegRect(look.theme).contains(local) ? Part::card : Part::none;
    const QPointF inBody = local - body.topLeft();
    // Three more on each side make the star easier to meet: 20 by 20 instead of 14 by 14.
    if (favoriteRect().adjusted(-3, -3, 3, 3).contains(inBody))
        return Part::favorite;
    // The same condition as in paintBody, so that buttons which are not drawn cannot be clicked.
    if (isText(content)) {
        if (copyTableRect().contains(inBody))
            return Part::copyTable;
        if (copyWordRect().contains(inBody))
            return Part::copyWord;
    }
    return Part::card;
}

void ClipCardPainter::paintEntry(QPainter &painter, const QPointF &origin, const Content &content, const Look &look)
{
    painter.save();
    painter.translate(origin);
    // Combined with the translation above rather than replacing it, so the pose turns about the
    // pivot of this slot.
    painter.setTransform(pose(content.item.id, look.theme, look.hover), true);
    // The body below the peg: dropped, shrunk and faded while lifted by a drag.
    const QRectF body = bodyRect(look.theme);
    // The inner save keeps the drop, shrink and fade off the peg. The peg is painted after the
    // body, over the strip of it that is tucked underneath.
    painter.save();
    if (look.drag > 0) {
        const QPointF top(body.center().x(), body.top());
        // Shrinks about the middle of the body's top edge. At drag 1 the body hangs 7 lower, at
        // 0.97 of its size and with an opacity of 0.35.
        painter.translate(top + QPointF(0, 7 * look.drag));
        const qreal shrink = mix(1, 0.97, look.drag);
        painter.scale(shrink, shrink);
        painter.translate(-top);
        painter.setOpacity(mix(1, 0.35, look.drag));
    }
    paintBody(painter, body.topLeft(), content, look);
    painter.restore();
    ClotheslinePeg::paint(painter, pegRect(look.theme), look.theme, look.position, look.palette, -12 * look.drag);
    painter.restore();
}

void ClipCardPainter::paintBody(QPainter &painter, const QPointF &origin, const Content &content, const Look &look)
{
    const QPalette &palette = look.palette;
    const QColor primary = SystemColor::primary(palette);
    const QColor secondary = SystemColor::secondary(palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(origin);
    const QRectF card(0, 0, cardWidth, cardHeight);

    SoftShadow::drawRoundedRect(painter, card, corner, mix(9, 14, look.hover),
                                QColor::fromRgbF(0, 0, 0, float(mix(0.12, 0.2, look.hover))), QPointF(0, 6));
    QPainterPath shape;
    shape.addRoundedRect(card, corner, corner);
    painter.fillPath(shape, SystemColor::material(palette));
    painter.setPen(QPen(SystemColor::faded(primary, mix(0.08, 0.2, look.hover)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QRectF inner = card.adjusted(inset, inset, -inset, -inset);

    // Header: type symbol and label; pin, group and favourite at the right.
    const QColor tint = ClipTypeStyle::tint(content.kind, palette);
    ShelfGlyphs::draw(painter, ClipTypeStyle::symbol(content.kind), QRectF(inner.left(), inner.top() + 1.5, 13, 13),
                      tint, 1.8);
    const QFont labelFont = sized(look.font, 11, QFont::DemiBold);
    painter.setFont(labelFont);
    painter.setPen(tint);
    // The right edge still free for the label; each mark moves it left. It starts at 156, a group
    // tile takes it to 136 and a pin after that to 120, which leaves the label 120 - 13 - 18 = 89.
    qreal right = favoriteRect().left() - 5;
    FavoriteStarButton::paint(&painter, favoriteRect().adjusted(1, 1, -1, -1),
                              FavoriteStarButton::isFavorite(content.item), palette);
    if (content.group) {
        const QRectF tile(right - 15, inner.top() + 0.5, 15, 15);
        GroupIcon::paint(&painter, tile, *content.group);
        right = tile.left() - 5;
    }
    if (content.item.pinned) {
        const QRectF pin(right - 11, inner.top() + 2.5, 11, 11);
        ShelfGlyphs::draw(painter, QStringLiteral("pin.fill"), pin, tint, 1.8);
        right = pin.left() - 5;
    }
    const QRectF labelBox(inner.left() + 18, inner.top(), std::max(0.0, right - inner.left() - 18), headerHeight);
    painter.setFont(labelFont);
    painter.setPen(tint);
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(labelFont).elidedText(ClipTypeStyle::label(content.kind), Qt::ElideRight,
                                                         labelBox.width()));

    // Content.
    const QRectF area(inner.left(), inner.top() + headerHeight + gap, inner.width(),
                      inner.height() - headerHeight - footerHeight - 2 * gap);
    // The item's own kind chooses the preview, while content.kind chose the symbol, label and tint
    // of the header.
    switch (content.item.kind) {
    case ClipItem::Kind::text:
        WrappedText::draw(painter, area, content.item.title(), sized(look.font, 13, QFont::Medium), 4, primary);
        break;
    case ClipItem::Kind::image:
        if (content.picture && !content.picture->isNull()) {
            // Dividing by the pixel ratio gives logical units, which are then fitted to the area.
            // A picture of 160 by 90 is drawn about 146 by 82, because the area's height of 82
            // lies below the cap of 90.
            const QSizeF size = QSizeF(content.picture->size() / content.picture->devicePixelRatio())
                                    .scaled(QSizeF(area.width(), std::min(90.0, area.height())), Qt::KeepAspectRatio);
            const QRectF target(area.center().x() - size.width() / 2, area.top(), size.width(), size.height());
            QPainterPath clip;
            clip.addRoundedRect(target, 5, 5);
            painter.save();
            // Rounds the picture's corners; the restore lifts the clip again before the footer is
            // drawn.
            painter.setClipPath(clip);
            painter.drawImage(target, *content.picture);
            painter.restore();
        } else if (content.pictureRefusal != ImageSafety::Refusal::none) {
            // With neither a picture nor a refusal, as while it decodes, the area stays empty.
            WrappedText::draw(painter, area, PictureNotice::text(content.pictureRefusal), sized(look.font, 12, QFont::Normal),
                              3, secondary);
        }
        break;
    case ClipItem::Kind::files: {
        const QFont filesFont = sized(look.font, 13, QFont::Medium);
        ShelfGlyphs::draw(painter, QStringLiteral("folder"), QRectF(area.left(), area.top() + 1, 15, 15), primary, 1.7);
        WrappedText::draw(painter, area.adjusted(21, 0, 0, 0), content.item.title(), filesFont, 3, primary);
        break;
    }
    }

    // Footer: the source, and the quick buttons of a text clip.
    const QRectF footer(inner.left(), inner.bottom() - footerHeight, inner.width(), footerHeight);
    qreal sourceRight = footer.right();
    if (isText(content)) {
        paintMiniButton(painter, copyTableRect(), QStringLiteral("tablecells"), palette);
        paintMiniButton(painter, copyWordRect(), QStringLiteral("doc.richtext"), palette);
        // The source ends 6 before the table button, at 111, and so gets 98 of width where other
        // clips have 162.
        sourceRight = copyTableRect().left() - 6;
    }
    const QFont sourceFont = sized(look.font, 10, QFont::Normal);
    painter.setFont(sourceFont);
    painter.setPen(secondary);
    const QRectF sourceBox(footer.left(), footer.top(), sourceRight - footer.left(), footer.height());
    painter.drawText(sourceBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(sourceFont).elidedText(ClipSourceName::shown(content.item.source), Qt::ElideRight, sourceBox.width()));
    painter.restore();
}

QFont ClipCardPainter::sized(QFont font, int pixels, QFont::Weight weight)
{
    // The font is a copy, so the caller's stays as it was. Sizes in pixels keep the text in
    // proportion to the card's fixed measures.
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
