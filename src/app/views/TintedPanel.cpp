/*
 * Paints a rounded background from the current palette at each repaint, so that it follows a
 * change of theme.
 */
#include "views/TintedPanel.h"

#include "appearance/SystemColor.h"

#include <QPainter>

TintedPanel::TintedPanel(Fill fill, qreal radius, qreal strength, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
    , m_strength(strength)
{
}

void TintedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, a pen 1 wide covers whole pixels: its left edge at 0.5 fills 0 to 1.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor text = SystemColor::primary(palette());
    if (m_fill == Fill::window) {
        painter.setPen(QPen(SystemColor::faded(text, 0.12), 1));
        painter.setBrush(palette().color(QPalette::Window));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SystemColor::faded(text, m_strength));
    }
    painter.drawRoundedRect(box, m_radius, m_radius);
}
