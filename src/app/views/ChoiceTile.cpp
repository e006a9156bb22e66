/*
 * Paints a checkable button as a rounded tile with a glyph above its title. The checked state
 * picks the fill, the outline and the foreground colour, which is also handed to the glyph
 * callback. Measuring and painting share titleFont(), so the width asked for matches the text
 * drawn.
 */
#include "views/ChoiceTile.h"

#include "appearance/SystemColor.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

ChoiceTile::ChoiceTile(const QString &title, int glyphSide, GlyphPainter glyph, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyphSide(glyphSide)
    , m_glyph(std::move(glyph))
{
    setCheckable(true);
    setFixedHeight(tileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, chosen with Space; a click does not leave a ring behind.
    setFocusPolicy(Qt::TabFocus);
    setText(title);
    setAccessibleName(title);
}

QFont ChoiceTile::titleFont() const
{
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::DemiBold);
    return titleFont;
}

QSize ChoiceTile::sizeHint() const
{
    // A title 80 pixels wide gives 80 + 24 = 104; one of 50 would give 74 and gets 96 instead.
    return {std::max(96, QFontMetrics(titleFont()).horizontalAdvance(text()) + 2 * 12), tileHeight};
}

void ChoiceTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor primary = palette().color(QPalette::WindowText);
    const bool selected = isChecked();

    const qreal border = selected ? 2 : 1;
    QPainterPath shape;
    // A pen is centred on its path, so insetting by half its width keeps the whole stroke inside
    // the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 10, 10);
    QColor fill = accent;
    fill.setAlphaF(0.06f);
    painter.fillPath(shape, selected ? fill : palette().color(QPalette::Button));
    QColor outline = primary;
    outline.setAlphaF(0.12f);
    painter.setPen(QPen(selected ? accent : outline, border));
    painter.drawPath(shape);
    if (hasFocus()) {
        // A second ring inside the outline, so that the tile that has the keyboard shows,
        // chosen or not.
        QPainterPath ring;
        // With a pen of 2 the ring covers 3.5 to 5.5 pixels from the edge, clear of the outline,
        // which reaches 2 at most.
        ring.addRoundedRect(QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5), 7, 7);
        painter.setPen(QPen(SystemColor::focusRing(palette()), 2));
        painter.drawPath(ring);
    }

    const QColor foreground = selected ? accent : primary;
    const QFont titleFont = this->titleFont();
    const int titleHeight = QFontMetrics(titleFont).height();
    // Glyph, gap of 9 and title are centred as one block: a glyph of 24 and a title height of 15
    // start at (76 - 24 - 9 - 15) / 2 = 14.
    const int top = (height() - m_glyphSide - 9 - titleHeight) / 2;
    if (m_glyph)
        m_glyph(painter, QRectF(width() / 2.0 - m_glyphSide / 2.0, top, m_glyphSide, m_glyphSide), foreground);
    painter.setFont(titleFont);
    painter.setPen(foreground);
    painter.drawText(QRect(0, top + m_glyphSide + 9, width(), titleHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     text());
}
