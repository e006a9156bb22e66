/*
 * Keeps the look a toolbar button is given and paints it. The setters store one value each and ask
 * for a repaint, so they can be called in whatever order and whenever the state shown changes.
 * Drawing happens in paintEvent alone, which combines the stored colours, radius and hover flag
 * with the enabled and pressed state of the base class.
 */
#include "shelf/ShelfToolButton.h"

#include "appearance/SystemColor.h"
#include "shelfcards/ShelfGlyphs.h"

#include <QPainter>
#include <QPainterPath>

ShelfToolButton::ShelfToolButton(const QString &symbol, const QSize &size, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_size(size)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

void ShelfToolButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

// A painter set here wins over the symbol in paintEvent; an empty function brings the symbol back.
void ShelfToolButton::setGlyphPainter(GlyphPainter painter)
{
    m_glyph = std::move(painter);
    update();
}

void ShelfToolButton::setGlyphSide(qreal side)
{
    m_glyphSide = side;
    update();
}

void ShelfToolButton::setForeground(const QColor &colour)
{
    m_foreground = colour;
    update();
}

void ShelfToolButton::setBackground(const QColor &colour)
{
    m_background = colour;
    update();
}

void ShelfToolButton::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void ShelfToolButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShelfToolButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShelfToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    if (m_background.isValid())
        painter.fillPath(box, m_background);
    // A faint wash under the pointer and while pressed, as borderless buttons show.
    if (isEnabled() && (m_hovered || isDown()))
        painter.fillPath(box, SystemColor::faded(SystemColor::primary(palette()), isDown() ? 0.14 : 0.07));
    QColor colour = m_foreground.isValid() ? m_foreground : SystemColor::secondary(palette());
    // Fades after the colour is chosen, so a disabled button dims in its own foreground as well.
    if (!isEnabled())
        colour = SystemColor::faded(colour, 0.4);
    // Centres the glyph square: at 26 by 24 with the default side of 15 it starts at (5.5, 4.5).
    const QRectF glyph(QPointF(width() / 2.0 - m_glyphSide / 2, height() / 2.0 - m_glyphSide / 2),
                       QSizeF(m_glyphSide, m_glyphSide));
    if (m_glyph)
        m_glyph(painter, glyph, colour);
    else
        ShelfGlyphs::draw(painter, m_symbol, glyph, colour);
}
