/*
 * Builds one tile per theme and draws its symbol by hand, in whatever colour the tile row passes
 * in. A theme's position in allCases<AppTheme>() is also its tile's index, and clicks, selection()
 * and button() all convert between the two through that list.
 */
#include "views/ThemePicker.h"

#include "settings/Localization.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// A half-filled circle (system), a sun (light) or a crescent moon (dark).
void drawThemeGlyph(AppTheme theme, QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    switch (theme) {
    case AppTheme::system: {
        painter.drawEllipse(c, r - 1.5, r - 1.5);
        QPainterPath half;
        half.moveTo(c.x(), c.y() - (r - 1.5));
        // Starts at the top (90°) and sweeps 180° counter-clockwise, so the left half is the
        // filled one.
        half.arcTo(QRectF(c.x() - (r - 1.5), c.y() - (r - 1.5), 2 * (r - 1.5), 2 * (r - 1.5)), 90, 180);
        half.closeSubpath();
        painter.fillPath(half, colour);
        break;
    }
    case AppTheme::light:
        painter.setBrush(colour);
        painter.drawEllipse(c, r * 0.38, r * 0.38);
        for (int i = 0; i < 8; ++i) {
            QTransform turn;
            turn.translate(c.x(), c.y());
            turn.rotate(i * 45);
            // The rays run from 0.62 r to 0.92 r, clear of the disc of 0.38 r; at i = 2 the upward
            // ray is turned by 90° and points right.
            painter.drawLine(turn.map(QPointF(0, -r * 0.62)), turn.map(QPointF(0, -r * 0.92)));
        }
        break;
    case AppTheme::dark: {
        QPainterPath moon;
        moon.addEllipse(c, r * 0.8, r * 0.8);
        QPainterPath bite;
        // The bite sits up and to the right, which leaves a crescent open to that side.
        bite.addEllipse(QPointF(c.x() + r * 0.45, c.y() - r * 0.35), r * 0.62, r * 0.62);
        painter.fillPath(moon.subtracted(bite), colour);
        break;
    }
    }
    painter.restore();
}
} // namespace

ThemePicker::ThemePicker(AppTheme selection, QWidget *parent)
    : ChoiceTileRow(parent)
{
    for (AppTheme theme : allCases<AppTheme>()) {
        const QString name = title(theme);
        // The theme is captured by value, as the loop variable is gone by the time a tile paints.
        ChoiceTile *tile = addTile(name, 23, [theme](QPainter &painter, const QRectF &box, const QColor &colour) {
            drawThemeGlyph(theme, painter, box, colour);
        });
        tile->setToolTip(Localization::format("使用%@外观", name));
    }
    connect(this, &ChoiceTileRow::chosenIndex, this,
            [this](int index) { Q_EMIT chosen(allCases<AppTheme>().value(index)); });
    // Comes after the loop because the selection is set by tile index.
    setSelection(selection);
}

AppTheme ThemePicker::selection() const
{
    return allCases<AppTheme>().value(selectedIndex());
}

QAbstractButton *ThemePicker::button(AppTheme theme) const
{
    return tile(int(allCases<AppTheme>().indexOf(theme)));
}

void ThemePicker::setSelection(AppTheme selection)
{
    setSelectedIndex(int(allCases<AppTheme>().indexOf(selection)));
}
