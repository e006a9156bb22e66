#pragma once

#include "settings/ClotheslineTheme.h"

#include <QWidget>

// A miniature of the shelf in one clothesline theme: the wash, the decorated rope and
// three cards on their pegs, built on a 300 by 120 scene and scaled to the width it is
// given (the height does not enter the scale). The theme picker's tiles show it.
class ClotheslineThemePreview final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal sceneWidth = 300;
    static constexpr qreal sceneHeight = 120;

    explicit ClotheslineThemePreview(ClotheslineTheme theme, QWidget *parent = nullptr);

    ClotheslineTheme theme() const { return m_theme; }
    void setTheme(ClotheslineTheme theme);

    // Draws the scene scaled to `width`, from the painter's origin.
    static void paintScene(QPainter &painter, qreal width, ClotheslineTheme theme, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ClotheslineTheme m_theme;
};
