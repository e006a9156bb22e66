/*
 * Draws its symbol afresh at each request: paint() and pixmap() both ask colour() for the mode's
 * colour in the application palette, have SymbolIcon render the square shape in it, and centre
 * that in the space given. Nothing is kept between requests, so the first drawing after a palette
 * change already has the new colour.
 */
#include "appearance/SymbolIconEngine.h"

#include "appearance/SymbolIcon.h"

#include <QGuiApplication>
#include <QPainter>

SymbolIconEngine::SymbolIconEngine(const QString &symbol, QPalette::ColorRole role, Place place)
    : m_symbol(symbol)
    , m_role(role)
    , m_place(place)
{
}

QColor SymbolIconEngine::colour(const QPalette &palette, QPalette::ColorRole role, QIcon::Mode mode, Place place)
{
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, role);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Active:
        if (place == Place::menu)
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        // Outside a menu an active icon ends up with the role's own colour, just like a normal
        // one.
        break;
    case QIcon::Normal:
        break;
    }
    return palette.color(QPalette::Active, role);
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    const int side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Rendered in device pixels but drawn into a target of logical size, so it stays sharp: side
    // 16 at ratio 1.5 asks for a 24 pixel image.
    const QImage shape = SymbolIcon::image(m_symbol, qRound(side * ratio),
                                           colour(QGuiApplication::palette(), m_role, mode, m_place));
    QRectF target(0, 0, side, side);
    target.moveCenter(QRectF(rect).center());
    painter->drawImage(target, shape);
}

QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    if (size.isEmpty())
        return {};
    QPixmap pixmap(size);
    // A new pixmap's contents are undefined, and the shape may leave margins uncovered.
    pixmap.fill(Qt::transparent);
    const int side = std::min(size.width(), size.height());
    const QImage shape = SymbolIcon::image(m_symbol, side, colour(QGuiApplication::palette(), m_role, mode, m_place));
    QPainter painter(&pixmap);
    painter.drawImage(QPoint((size.width() - side) / 2, (size.height() - side) / 2), shape);
    return pixmap;
}

QIconEngine *SymbolIconEngine::clone() const
{
    // QIcon calls this when a shared icon has to be detached; the caller owns the copy.
    return new SymbolIconEngine(m_symbol, m_role, m_place);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("VastelSymbol");
}

QString SymbolIconEngine::iconName()
{
    return m_symbol;
}

bool SymbolIconEngine::isNull()
{
    return false;
}
