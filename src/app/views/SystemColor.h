#pragma once

#include <QColor>
#include <QPalette>

// The desktop's named accent colours (red, teal, ...) in the shades the interface
// descriptions mean, each with a light and a dark variant chosen by the palette, and the
// primary and secondary text colours. Views that say "system teal" or "secondary" take
// them from here so that every window tints alike.
class SystemColor {
public:
    enum Name { red, orange, yellow, green, teal, cyan, blue, purple, pink, brown, gray, indigo };

    // A palette is dark when its window colour is (as the HTML preview decides).
    static bool isDark(const QPalette &palette);
    static QColor color(Name name, bool dark);
    static QColor color(Name name, const QPalette &palette) { return color(name, isDark(palette)); }
    // The palette's text colour, and the same at the reduced strength of secondary text.
    static QColor primary(const QPalette &palette);
    static QColor secondary(const QPalette &palette);
    // `colour` with its opacity multiplied by `opacity`.
    static QColor faded(QColor colour, qreal opacity);
    // The frosted fill of panels and cards ("regular material"): the window colour,
    // slightly see-through.
    static QColor material(const QPalette &palette);
};
