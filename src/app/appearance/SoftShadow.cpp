/*
 * Blurs alpha masks in memory and paints shadows from them. drawRoundedRect fills a rounded shape,
 * has blurred soften it, tints the result and keeps it in a cache shared by all calls. Both
 * functions take their margin from reach, and they must agree or the shadow would sit off its
 * shape. The cache has no lock, so drawing must not run on two threads at once.
 */
#include "appearance/SoftShadow.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// One box blur of an 8-bit alpha plane along rows (horizontal) or columns.
void boxBlur(std::vector<quint8> &plane, int width, int height, int half, bool horizontal)
{
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    const int window = 2 * half + 1;
    std::vector<int> line(length);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> quint8 & {
            return horizontal ? plane[size_t(l) * width + i] : plane[size_t(i) * width + l];
        };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        int sum = 0;
        for (int i = -half; i <= half; ++i)
            sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = quint8(sum / window);
            const int out = i - half;
            const int in = i + half + 1;
            sum += (in < length ? line[in] : 0) - (out >= 0 ? line[out] : 0);
        }
    }
}

struct MaskKey {
    int width;
    int height;
    int corner;
    int radius;
    QRgb colour;
    bool operator==(const MaskKey &other) const = default;
};

size_t qHash(const MaskKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.corner, key.radius, key.colour);
}
} // namespace

// Radius 8 gives 12 + 1 = 13, enough for three passes of half width 4, which spread 12 pixels.
int SoftShadow::reach(qreal radius)
{
    return int(std::ceil(std::max(radius, 0.0) * 1.5)) + 1;
}

QImage SoftShadow::blurred(const QImage &image, qreal radius)
{
    const int margin = reach(radius);
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    const int width = alpha.width() + 2 * margin;
    const int height = alpha.height() + 2 * margin;
    std::vector<quint8> plane(size_t(width) * height, 0);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *row = alpha.constScanLine(y);
        std::copy(row, row + alpha.width(), plane.begin() + ptrdiff_t(y + margin) * width + margin);
    }
    // Three box blurs of this width have the spread of a Gaussian of sigma radius / 2.
    const double sigma = std::max(radius, 0.5) / 2.0;
    // Three boxes of width w have variance (w * w - 1) / 4, so w is the root of 4 * sigma * sigma
    // + 1. Radius 8 means sigma 4, w about 8.06 and half 3.53, rounded to 4.
    const int half = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(plane, width, height, half, true);
        boxBlur(plane, width, height, half, false);
    }
    QImage result(width, height, QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y)
        std::copy(plane.begin() + ptrdiff_t(y) * width, plane.begin() + ptrdiff_t(y + 1) * width, result.scanLine(y));
    return result;
}

void SoftShadow::drawRoundedRect(QPainter &painter, const QRectF &rect, qreal corner, qreal radius,
                                 const QColor &colour, const QPointF &offset)
{
    if (rect.isEmpty() || colour.alpha() == 0)
        return;
    // Equal cards share one blurred and tinted picture.
    static QCache<MaskKey, QImage> shadows(64);
    // Sizes are rounded up to whole pixels and the radius is counted in quarters, 2.5 becoming 10,
    // so nearly equal cards share a picture.
    const MaskKey key{int(std::ceil(rect.width())), int(std::ceil(rect.height())), int(corner), int(radius * 4),
                      colour.rgba()};
    QImage *shadow = shadows.object(key);
    if (!shadow) {
        QImage shape(key.width, key.height, QImage::Format_Alpha8);
        shape.fill(0);
        QPainter shapePainter(&shape);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, key.width, key.height), corner, corner);
        shapePainter.fillPath(path, Qt::black);
        shapePainter.end();
        const QImage mask = blurred(shape, radius);
        shadow = new QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
        shadow->fill(Qt::transparent);
        QPainter tint(shadow);
        tint.drawImage(0, 0, mask);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow->rect(), colour);
        tint.end();
        // The cache owns the picture from here. Each costs 1 of 64, so this insertion can't
        // discard it before it is drawn.
        shadows.insert(key, shadow);
    }
    const int margin = reach(radius);
    painter.drawImage(rect.topLeft() + offset - QPointF(margin, margin), *shadow);
}
