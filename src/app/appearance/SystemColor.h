#pragma once

#include <QColor>
#include <QPalette>

#include <functional>

class QWidget;

// The desktop's named accent colours (red, teal, ...) in the shades the interface
// descriptions mean, each with a light and a dark variant chosen by the palette, and the
// primary and secondary text colours. Views that say "system teal" or "secondary" take
// them from here so that every window tints alike.
//
// A colour read once from a palette goes stale when the theme switches while the widget
// lives; widgets that keep a colour in their palette (a label's text, a button's) take it
// through tint(), which resolves it again whenever the widget's palette changes.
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
    // The least contrast of text people must read (notes, warnings, errors) against the
    // window it stands on.
    static constexpr qreal readableContrast = 4.5;
    // The colour of notes, captions and other secondary labels: the palette's placeholder
    // text as it lands on the window, made readable there.
    static QColor secondaryText(const QPalette &palette);
    // Text in the named colour, made readable on the palette's `ground` (the bright
    // colour itself stays for dots, bars and symbols).
    static QColor readableText(Name name, const QPalette &palette, QPalette::ColorRole ground = QPalette::Window);
    // The colour of warnings and errors written as text: the system orange, readable.
    static QColor warningText(const QPalette &palette, QPalette::ColorRole ground = QPalette::Window)
    {
        return readableText(orange, palette, ground);
    }
    // `colour` as it looks laid over the opaque `background`.
    static QColor over(const QColor &colour, const QColor &background);
    // `colour` with its opacity multiplied by `opacity`.
    static QColor faded(QColor colour, qreal opacity);
    // The frosted fill of panels and cards ("regular material"): the window colour,
    // slightly see-through.
    static QColor material(const QPalette &palette);

    // The contrast ratio of two opaque colours as accessibility guidelines measure it
    // (1 to 21).
    static qreal contrast(const QColor &a, const QColor &b);
    // `colour` moved towards white on a dark background, towards black on a light one,
    // until it stands at least `ratio` : 1 against `background`.
    static QColor legibleOn(const QColor &colour, const QColor &background, qreal ratio);
    // The least contrast a focus ring needs against what it is drawn on to be seen.
    static constexpr qreal focusRingContrast = 3.0;
    // The colour of the ring that marks the control with the keyboard: the accent
    // (the palette's highlight), made to stand at least 3 : 1 against `ground` of the
    // palette. Drawn 2 pixels wide.
    static QColor focusRing(const QPalette &palette, QPalette::ColorRole ground = QPalette::Window);
    // The text of destructive buttons ("删除", "断开"): the system red, made legible
    // (4.5 : 1) on the face of the palette's buttons.
    static QColor destructive(const QPalette &palette);

    using Resolver = std::function<QColor(const QPalette &)>;
    // Gives `role` of the widget's palette the colour `colour` finds in the palette the
    // widget inherits, now and again each time that palette changes (a switch between
    // light and dark, a move into another window). Tinting a role again replaces the
    // earlier colour.
    static void tint(QWidget *widget, QPalette::ColorRole role, Resolver colour);
    // Text in the named colour, made readable on the ground of its role (the window for
    // WindowText, the field for Text, the button for ButtonText): a heading or an error
    // line in the bright blue or orange itself stood at 2 to 4 : 1 against its window.
    static void tint(QWidget *widget, QPalette::ColorRole role, Name name);
    // Runs `apply` now and after every change of the widget's palette, for what a
    // palette role cannot hold (a picture drawn in a colour); replaces the widget's
    // earlier `apply`.
    static void follow(QWidget *widget, std::function<void()> apply);
};
