#pragma once

#include "settings/ClotheslineTheme.h"

#include <QPalette>
#include <QPixmap>
#include <QSize>

class QPainter;

// What hangs behind the shelf's cards in clothesline mode: the theme's wash and the
// decorated rope across the top. The picture is kept until the theme, the size or the
// light/dark palette changes, so hovering cards (which repaint the area beneath them)
// never redraws the ornaments and their glows.
class ClotheslineScenery {
public:
    void paint(QPainter &painter, const QSize &size, ClotheslineTheme theme, const QPalette &palette);

    // Draws the scenery directly, without keeping anything.
    static void render(QPainter &painter, const QSize &size, ClotheslineTheme theme, const QPalette &palette);

private:
    QPixmap m_picture;
    ClotheslineTheme m_theme = ClotheslineTheme::minimal;
    bool m_dark = false;
    QRgb m_text = 0;
};
