/*
 * Paints a group's tile with a painter the caller supplies: a rounded square filled through
 * colour(), then the group's symbol in white on top.
 */
#include "shelf/ShelfGroupTile.h"

#include "shelf/ShelfGlyphs.h"
#include "views/SystemColor.h"

#include <QPainter>
#include <QPainterPath>

QColor ShelfGroupTile::colour(GroupColor colour, const QPalette &palette)
{
    switch (colour) {
    case GroupColor::red: return SystemColor::color(SystemColor::red, palette);
    case GroupColor::orange: return SystemColor::color(SystemColor::orange, palette);
    case GroupColor::yellow: return SystemColor::color(SystemColor::yellow, palette);
    case GroupColor::green: return SystemColor::color(SystemColor::green, palette);
    case GroupColor::purple: return SystemColor::color(SystemColor::purple, palette);
    case GroupColor::gray: return SystemColor::color(SystemColor::gray, palette);
    case GroupColor::blue: return SystemColor::color(SystemColor::blue, palette);
    }
    // Reached only by a value outside the listed enumerators, which is then shown as blue.
    return SystemColor::color(SystemColor::blue, palette);
}

void ShelfGroupTile::paint(QPainter &painter, const QRectF &box, const ClipGroup &group, const QPalette &palette)
{
    // Paired with restore() below, so the antialiasing hint does not leak to the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // Both radii come from the width: 5.4 for a box 20 wide.
    tile.addRoundedRect(box, box.width() * 0.27, box.width() * 0.27);
    painter.fillPath(tile, colour(group.color, palette));
    // A box 20 wide gives a glyph of 11, centred; a symbol ShelfGlyphs does not have becomes a
    // folder.
    const qreal glyph = box.width() * 0.55;
    ShelfGlyphs::draw(painter, ShelfGlyphs::has(group.symbol) ? group.symbol : QStringLiteral("folder"),
                      QRectF(box.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), Qt::white, 2.2);
    painter.restore();
}
