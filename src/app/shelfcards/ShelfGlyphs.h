#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// The shelf's small symbols (pin, magnifier, the clip types, ...) drawn as vector paths
// on a 24-unit grid, so that they look the same on every desktop whatever icon theme is
// installed, scale with their box and take the colour of their surroundings.
class ShelfGlyphs {
public:
    struct Glyph {
        QPainterPath stroke; // outlined with round caps and joins
        QPainterPath fill;   // filled
    };

    // The symbol in grid units (0 to 24 on both axes); empty for an unknown name.
    static Glyph glyph(const QString &symbol);
    static bool has(const QString &symbol);
    // Draws the symbol centred in `box` (scaled to its shorter side) in `colour`, the
    // outline `weight` grid units thick.
    static void draw(QPainter &painter, const QString &symbol, const QRectF &box, const QColor &colour,
                     qreal weight = 1.7);
};
