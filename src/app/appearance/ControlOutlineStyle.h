#pragma once

#include <QProxyStyle>

class QStyleOptionSlider;

// Fusion as the program draws it. Fusion outlines check boxes, radio buttons and text
// fields, and draws a slider's ticks, in a shade darker than the window, which on a dark
// palette leaves them nearly invisible; on a dark palette this style draws them lighter
// than the window instead. Fusion's scroll bar handle is a raised button lighter than its
// groove, which on a light window hardly stands out; here the handle is a flat bar that
// stands off its groove in either palette. Fusion marks the control with the keyboard by
// a faint tint of the accent (tool buttons, check boxes, list rows) or an outline in it
// (buttons, fields, pop-ups; a slider not at all), 1.5 to 2.5 : 1 against a light window;
// here each has a 2-pixel ring in the accent made to stand 3 : 1 against the window,
// while the keyboard is in use. A menu taller than the screen scrolls: Fusion lays its
// items out in more columns instead, and a menu built from a list the user makes (2,000
// image styles, templates, prompts, groups) covered the screen. Everything else is drawn
// as Fusion draws it.
class ControlOutlineStyle final : public QProxyStyle {
    Q_OBJECT
public:
    ControlOutlineStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // The outline of those controls for a palette: Fusion's own on a light window, a
    // shade lighter than the window on a dark one.
    static QColor outline(const QPalette &palette);
    // A scroll bar's groove and its handle (at rest) for a palette.
    static QColor scrollGroove(const QPalette &palette);
    static QColor scrollHandle(const QPalette &palette);

private:
    // The 2-pixel ring of the control with the keyboard, just inside `area`.
    static void drawFocusRing(const QRectF &area, qreal radius, const QStyleOption *option, QPainter *painter);
    void drawSliderTicks(const QStyleOptionSlider *slider, QPainter *painter, const QWidget *widget) const;
    void drawScrollBar(const QStyleOptionSlider *bar, QPainter *painter, const QWidget *widget) const;
};
