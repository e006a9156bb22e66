/*
 * Paints a switch from nothing but a rectangle, a palette and three flags. The widget's own
 * paintEvent() passes its state to the static paint(), so a switch drawn without a widget looks
 * the same.
 */
#include "views/ToggleSwitch.h"

#include "appearance/SystemColor.h"

#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by a click, so the ring appears for keyboard use.
    setFocusPolicy(Qt::TabFocus);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Takes the margin off again: the 38 by 24 widget leaves a track of 32 by 18.
    const QRectF track = QRectF(rect()).adjusted(focusMargin, focusMargin, -focusMargin, -focusMargin);
    paint(painter, track, palette(), isChecked(), isEnabled(), hasFocus());
}

void ToggleSwitch::paint(QPainter &painter, const QRectF &area, const QPalette &colours, bool checked, bool enabled,
                         bool focused)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = SystemColor::isDark(colours);
    const QRectF track = area.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;

    // The Active group is named so that a switch that is on keeps its accent in an inactive
    // window.
    QColor fill = checked ? colours.color(QPalette::Active, QPalette::Highlight)
                          : SystemColor::faded(SystemColor::primary(colours), dark ? 0.25 : 0.14);
    if (!enabled)
        fill = SystemColor::faded(fill, 0.45);
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    painter.fillPath(shape, fill);
    if (focused) {
        // Outside the track with a gap, so that it shows on the accent fill of a switch
        // that is on as well.
        const qreal gap = 1.5;
        // The ring's line lies 2.5 outside the inset track and is 2 wide, so it reaches 3.5 from
        // there, which is 3 from `area`: exactly focusMargin.
        const QRectF ring = track.adjusted(-gap - 1, -gap - 1, gap + 1, gap + 1);
        painter.setPen(QPen(SystemColor::focusRing(colours), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }

    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    // For an area 32 by 18 at the origin the knob is 13 wide and starts at 2.5 when off, at 16.5
    // when on.
    const qreal x = checked ? track.right() - inset - knob : track.left() + inset;
    const QRectF knobRect(x, track.top() + inset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 0.5));
    painter.setBrush(enabled ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    painter.drawEllipse(knobRect);
    painter.restore();
}
