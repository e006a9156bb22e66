/*
 * Draws a group's disc and symbol through one static routine, paint(), which both the widget and
 * the menu icons use, so they look alike. paintEvent() centres a square of the widget's size and
 * hands it on, while icon() runs the same routine on transparent pixmaps.
 */
#include "groups/GroupIcon.h"

#include "appearance/SymbolIcon.h"
#include "groups/GroupPalette.h"

#include <QPainter>
#include <QtMath>

GroupIcon::GroupIcon(const ClipGroup &group, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_group(group)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GroupIcon::setGroup(const ClipGroup &group)
{
    m_group = group;
    // The size hint depends on m_size alone, so a new group needs a repaint but no new layout.
    update();
}

QSize GroupIcon::sizeHint() const
{
    // Rounded up so that a fractional disc is not clipped: 20.5 asks for 21.
    const int edge = qCeil(m_size);
    return {edge, edge};
}

QPixmap GroupIcon::whiteSymbol(const QString &symbol, int edge, qreal devicePixelRatio)
{
    return SymbolIcon::tinted(symbol, edge, Qt::white, devicePixelRatio);
}

void GroupIcon::paint(QPainter *painter, const QRectF &rect, const ClipGroup &group)
{
    const qreal edge = qMin(rect.width(), rect.height());
    if (edge <= 0)
        return;
    QRectF disc(0, 0, edge, edge);
    disc.moveCenter(rect.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(GroupPalette::color(group.color));
    painter->drawEllipse(disc);

    const qreal symbolEdge = symbolSize(edge);
    QRectF symbolRect(0, 0, symbolEdge, symbolEdge);
    symbolRect.moveCenter(disc.center());
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = whiteSymbol(group.symbol, qCeil(symbolEdge), ratio);
    if (!symbol.isNull()) {
        // The source rectangle is in the pixmap's own pixels, the target in the painter's units,
        // so a denser pixmap is scaled into the same symbol square.
        painter->drawPixmap(symbolRect, symbol, QRectF(symbol.rect()));
    } else {
        QFont font = painter->font();
        // A pixel size must be above zero; a disc of 0.5 gives 0.275, which would round to 0.
        font.setPixelSize(qMax(1, qRound(symbolEdge)));
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(Qt::white);
        const QString letter = group.name.trimmed().left(1).toUpper();
        painter->drawText(disc, Qt::AlignCenter, letter);
    }
    painter->restore();
}

QIcon GroupIcon::icon(const ClipGroup &group, int size)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        // With the ratio set, paint() works in the same units at both scales: for size 16 the
        // second pixmap has 32 pixels a side but is still drawn as 0 to 16.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRectF(0, 0, size, size), group);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void GroupIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRectF square(0, 0, m_size, m_size);
    square.moveCenter(QRectF(rect()).center());
    paint(&painter, square, m_group);
}
