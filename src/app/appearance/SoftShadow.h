#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

// Soft shadows and glows for painted items (cards, pegs, ornaments): a Gaussian-like
// blur of an alpha mask, made of three box blurs. Masks of rounded rectangles are cached
// by size, so a list of equal cards blurs once.
class SoftShadow {
public:
    // `image` blurred by `radius` (a shadow radius in pixels, roughly twice the standard
    // deviation); the result is larger by the blur's reach on every side and its origin
    // sits that far up and to the left of the source's.
    static QImage blurred(const QImage &image, qreal radius);
    // How far a blur of `radius` reaches beyond its source.
    static int reach(qreal radius);
    // Draws the shadow of a rounded rectangle in `colour`, moved by `offset`.
    static void drawRoundedRect(QPainter &painter, const QRectF &rect, qreal corner, qreal radius,
                                const QColor &colour, const QPointF &offset = {});
};
