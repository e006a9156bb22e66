/*
 * Spreads the theme's colours along the diagonal, fades them towards the bottom and stretches the
 * small result over the rectangle. Colours come from ClotheslinePalette and nothing is kept
 * between calls.
 */
#include "clothesline/ClotheslineThemeBackdrop.h"

#include "appearance/SystemColor.h"
#include "clothesline/ClotheslinePalette.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

void ClotheslineThemeBackdrop::paint(QPainter &painter, const QRectF &rect, ClotheslineTheme theme,
                                     const QPalette &palette)
{
    if (!shown(theme) || rect.isEmpty())
        return;
    const bool dark = SystemColor::isDark(palette);
    const qreal opacity = isDaylight(theme) ? (dark ? 0.25 : 0.28) : (dark ? 0.15 : 0.09);
    const QList<QColor> colours = ClotheslinePalette::colors(theme, palette);
    QLinearGradient wash(QPointF(0, 0), QPointF(rect.width(), rect.height()));
    for (qsizetype i = 0; i < colours.size(); ++i) {
        // A single colour would divide by zero here; it goes to stop 0, and below to stop 1 as
        // well.
        const qreal stop = colours.size() == 1 ? 0 : qreal(i) / qreal(colours.size() - 1);
        wash.setColorAt(stop, SystemColor::faded(colours.at(i), opacity));
        if (colours.size() == 1)
            wash.setColorAt(1, SystemColor::faded(colours.at(i), opacity));
    }
    // The wash is masked by a fade from full at the top through 65 % to nothing. Both
    // are smooth gradients, so the layer is made at a quarter of the size and stretched.
    constexpr qreal reduction = 4;
    // Never less than one pixel each way: 1000 by 300 becomes 250 by 75.
    const QSize reduced(std::max(1, int(std::ceil(rect.width() / reduction))),
                        std::max(1, int(std::ceil(rect.height() / reduction))));
    QImage layer(reduced, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        // Rounding up can make the two factors differ, so each axis has its own and the wash fills
        // the layer exactly.
        layerPainter.scale(reduced.width() / rect.width(), reduced.height() / rect.height());
        const QRectF whole(QPointF(0, 0), rect.size());
        layerPainter.fillRect(whole, wash);
        QLinearGradient fade(QPointF(0, 0), QPointF(0, rect.height()));
        fade.setColorAt(0, Qt::white);
        fade.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.65f));
        fade.setColorAt(1, Qt::transparent);
        // Multiplies what is in the layer by the fade's alpha; the fade's white is not painted.
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layerPainter.fillRect(whole, fade);
    }
    painter.save();
    // Smooth scaling hides the enlarged pixels of the quarter-size layer.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, layer);
    painter.restore();
}
