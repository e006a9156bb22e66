/*
 * Paints the wash and then the rope over it, through a cached pixmap. paint() calls render() when
 * something the picture depends on has changed, and otherwise just copies the pixmap.
 */
#include "clothesline/ClotheslineScenery.h"

#include "appearance/SystemColor.h"
#include "clothesline/ClotheslineDecoration.h"
#include "clothesline/ClotheslineThemeBackdrop.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

void ClotheslineScenery::render(QPainter &painter, const QSize &size, ClotheslineTheme theme, const QPalette &palette)
{
    ClotheslineThemeBackdrop::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), theme, palette);
    ClotheslineDecoration::paint(painter, size.width(), theme, palette);
}

void ClotheslineScenery::paint(QPainter &painter, const QSize &size, ClotheslineTheme theme, const QPalette &palette)
{
    if (size.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const bool dark = SystemColor::isDark(palette);
    const QRgb text = SystemColor::primary(palette).rgba();
    // Rounded up so the last partial pixel is covered: 101 at a ratio of 1.5 gives 152.
    const QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    // The text colour is compared too, since the plain rope is drawn in it and it can change while
    // the palette stays light or dark.
    if (m_picture.isNull() || m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio || m_theme != theme
        || m_dark != dark || m_text != text) {
        m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter picturePainter(&m_picture);
        render(picturePainter, size, theme, palette);
        m_theme = theme;
        m_dark = dark;
        m_text = text;
    }
    painter.drawPixmap(QPointF(0, 0), m_picture);
}
