#pragma once

#include "settings/ClotheslineTheme.h"

#include <QColor>
#include <QList>
#include <QPalette>

// The colours of each clothesline theme: the decoration palette (backdrop wash,
// ornaments) and the colour of the peg that holds the card at a position on the line.
// Named system colours follow the light or dark palette given.
class ClotheslinePalette {
public:
    static QList<QColor> colors(ClotheslineTheme theme, const QPalette &palette);
    // `index` counts cards from 0 along the line.
    static QColor clipColor(ClotheslineTheme theme, int index, const QPalette &palette);
};
