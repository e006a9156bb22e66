/*
 * Strokes a given rope path in two passes and then sets motifs over it, chosen by theme:
 * `sunnySky` gets the sun and clouds, every other value the garden. `draw` saves the painter
 * around everything, so the motif routines may leave pen and brush changed. Those that move the
 * coordinate system save and restore it themselves. Some motifs sit at fixed distances from the
 * left, others at fractions of the width.
 */
#include "clothesline/DaylightClotheslineArtwork.h"

#include "clothesline/ClotheslineDecoration.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <numbers>

namespace {
QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

QPen roundPen(const QColor &colour, qreal width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// The painter's y axis points down, so growing angles turn clockwise on screen: 90 degrees lies
// below the centre.
QPointF polar(qreal distance, qreal degrees)
{
    const qreal radians = degrees * std::numbers::pi / 180;
    return distance * QPointF(std::cos(radians), std::sin(radians));
}

QRectF circle(const QPointF &centre, qreal diameter)
{
    return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
}
} // namespace

void DaylightClotheslineArtwork::draw(QPainter &painter, ClotheslineTheme theme, const QPainterPath &rope, qreal width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool sunny = theme == ClotheslineTheme::sunnySky;
    painter.strokePath(rope, roundPen(sunny ? rgb(0.66, 0.48, 0.3) : rgb(0.46, 0.56, 0.32), 2.5));
    QPen highlight = roundPen(QColor::fromRgbF(1, 1, 1, 0.5f), 0.8);
    // Dash lengths are in pen widths: 3 on, 4 off.
    highlight.setDashPattern({3 / 0.8, 4 / 0.8});
    highlight.setDashOffset(0);
    painter.strokePath(rope, highlight);
    if (sunny) {
        sun(painter, QPointF(24, 19));
        // Fractions of the width: at 1000 the clouds stand at 230, 640 and 940, while the sun
        // stays at 24.
        for (qreal t : {0.23, 0.64, 0.94})
            cloud(painter, QPointF(t * width, 13));
    } else {
        const qreal sag = ClotheslineDecoration::sag(width);
        const int n = ClotheslineDecoration::pieceCount(width, 5, 65);
        for (int i = 0; i < n; ++i) {
            // The middle of each of n equal parts: with n = 5 the sprigs stand at 0.1, 0.3, 0.5,
            // 0.7 and 0.9 of the width.
            const qreal t = (i + 0.5) / n;
            // 4t(1 - t) is 0 at both ends and 1 in the middle, so the height runs from 5 at the
            // ends down to sag + 5 at the centre.
            const QPointF at(width * t, 4 * sag * t * (1 - t) + 5);
            sprig(painter, at, i % 2 == 0);
            if (i % 2 == 0)
                blossom(painter, at + QPointF(7, -2));
        }
        butterfly(painter, QPointF(0.04 * width, 12));
        butterfly(painter, QPointF(0.78 * width, 12));
    }
    painter.restore();
}

void DaylightClotheslineArtwork::sun(QPainter &painter, const QPointF &at)
{
    QPainterPath rays;
    // Twelve rays, 30 degrees apart, run from 11 to 14 from the centre; the disc ends at 8, which
    // leaves a gap.
    for (int k = 0; k < 12; ++k) {
        rays.moveTo(at + polar(11, 30.0 * k));
        rays.lineTo(at + polar(14, 30.0 * k));
    }
    painter.strokePath(rays, roundPen(rgb(0.93, 0.65, 0.24), 1.3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(1, 0.79, 0.35));
    painter.drawEllipse(circle(at, 16));
}

void DaylightClotheslineArtwork::cloud(QPainter &painter, const QPointF &at)
{
    const qreal x = at.x();
    const qreal y = at.y();
    QPainterPath shape;
    // The three shapes overlap. The default odd-even rule would leave holes where two of them
    // cross.
    shape.setFillRule(Qt::WindingFill);
    shape.addRoundedRect(QRectF(x - 17, y, 34, 10), 5, 5);
    shape.addEllipse(QRectF(x - 12, y - 5, 15, 15));
    shape.addEllipse(QRectF(x - 2, y - 8, 19, 18));
    painter.fillPath(shape, rgb(0.96, 0.99, 1));
    // All three shapes end at y + 10, so this line runs along their common base.
    painter.setPen(roundPen(rgb(0.66, 0.82, 0.89), 1));
    painter.drawLine(QPointF(x - 11, y + 10), QPointF(x + 12, y + 10));
}

void DaylightClotheslineArtwork::sprig(QPainter &painter, const QPointF &at, bool mirrored)
{
    painter.save();
    painter.translate(at);
    // Flips about `at`, since the origin was moved there first.
    painter.scale(mirrored ? -1 : 1, 1);
    // `o` shifts the second leaf by 7 and also raises its red from 0.47 to 0.61.
    for (int o : {0, 7}) {
        QPainterPath leaf(QPointF(o, 0));
        leaf.quadTo(QPointF(o - 3, -11), QPointF(o + 10, -11));
        leaf.quadTo(QPointF(o + 12, -1), QPointF(o, 0));
        painter.fillPath(leaf, rgb(0.47 + o / 50.0, 0.65, 0.34));
    }
    painter.restore();
}

void DaylightClotheslineArtwork::blossom(QPainter &painter, const QPointF &at)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(1, 0.79, 0.79));
    // Petals of radius 3.5 centred 4.5 out reach from 1 to 8; the centre disc, painted last,
    // covers their inner ends.
    for (int k = 0; k < 5; ++k)
        painter.drawEllipse(circle(at + polar(4.5, 72.0 * k), 7));
    painter.setBrush(rgb(0.91, 0.64, 0.21));
    painter.drawEllipse(circle(at, 4));
}

void DaylightClotheslineArtwork::butterfly(QPainter &painter, const QPointF &at)
{
    painter.save();
    painter.translate(at);
    // Turns anticlockwise about `at`, because the translation comes first.
    painter.rotate(-18);
    painter.setPen(Qt::NoPen);
    const QColor large = rgb(0.76, 0.67, 0.86);
    const QColor small = rgb(0.87, 0.79, 0.93);
    painter.setBrush(large);
    painter.drawEllipse(QRectF(-9, -6, 8, 10));
    painter.setBrush(small);
    painter.drawEllipse(QRectF(-6, 1, 5, 6));
    painter.setBrush(large);
    painter.drawEllipse(QRectF(1, -6, 8, 10));
    painter.setBrush(small);
    painter.drawEllipse(QRectF(1, 1, 5, 6));
    // The body goes on last, into the strip from -1 to 1 that the wings leave free.
    painter.setBrush(rgb(0.4, 0.34, 0.47));
    painter.drawRoundedRect(QRectF(-1, -5, 2, 11), 1, 1);
    painter.restore();
}
