/*
 * Paints a star for a clip's favourite mark and passes clicks to the store. The button holds its
 * own copy of the clip; a click leaves that copy alone, and followStore() replaces it when the
 * store signals a change. Tooltip, accessible name and colour all derive from the copy, so
 * refresh() has to follow when its mark or title changes. The static functions need no button, so
 * other painters can share them.
 */
#include "views/FavoriteStarButton.h"

#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "store/ClipboardStore.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// A five-pointed star with its points on the circle of `radius` around `centre`.
QPainterPath starPath(QPointF centre, qreal radius)
{
    // Ten corners alternate between the outer and inner circle, 36 degrees apart. The y axis
    // points down, so starting at -90 degrees puts the first point at the top: with a radius of 10
    // it lies 10 above the centre, and the next corner is 4.2 from it.
    const qreal inner = radius * 0.42;
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? radius : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * qCos(angle), centre.y() + r * qSin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

FavoriteStarButton::FavoriteStarButton(const ClipItem &item, ClipboardStore &store, qreal size, QWidget *parent)
    : QAbstractButton(parent)
    , m_store(store)
    , m_item(item)
    , m_size(size)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { m_store.toggleFavorite(m_item); });
    connect(&m_store, &ClipboardStore::itemsChanged, this, &FavoriteStarButton::followStore);
    refresh();
}

void FavoriteStarButton::setItem(const ClipItem &item)
{
    m_item = item;
    refresh();
}

void FavoriteStarButton::followStore()
{
    // Read through a const list: looping over the temporary would copy every clip.
    const QList<ClipItem> allClips = m_store.items();
    for (const ClipItem &clip : allClips) {
        if (clip.id == m_item.id) {
            // The texts and the star depend on nothing but the mark and the title, so for other
            // changes the copy is replaced without a repaint.
            if (isFavorite(clip) != isFavorite(m_item) || clip.title() != m_item.title())
                setItem(clip);
            else
                m_item = clip;
            // A clip the store no longer lists never gets here, and the button then keeps its last
            // copy.
            return;
        }
    }
}

void FavoriteStarButton::refresh()
{
    setToolTip(toolTipFor(isFavorite()));
    setAccessibleName(accessibleNameFor(m_item));
    update();
}

bool FavoriteStarButton::isFavorite(const ClipItem &item)
{
    return item.favorite().value_or(false);
}

QString FavoriteStarButton::toolTipFor(bool favorite)
{
    return Localization::text(favorite ? "取消收藏" : "收藏");
}

QString FavoriteStarButton::accessibleNameFor(const ClipItem &item)
{
    return Localization::format(isFavorite(item) ? "取消收藏%@" : "收藏%@", item.title());
}

QColor FavoriteStarButton::colorFor(bool favorite, const QPalette &palette)
{
    return favorite ? QColor(0xff, 0xcc, 0x00) : palette.color(QPalette::PlaceholderText);
}

void FavoriteStarButton::paint(QPainter *painter, const QRectF &rect, bool favorite, const QPalette &palette)
{
    const qreal edge = qMin(rect.width(), rect.height());
    if (edge <= 0)
        return;
    // The painter belongs to the caller, which goes on drawing with its own pen, brush and hints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor colour = colorFor(favorite, palette);
    // An edge of 24 gives a stroke of 2; below 12 the stroke stays at 1 so that the outline does
    // not fade.
    const qreal stroke = qMax<qreal>(1.0, edge / 12);
    // The outline is drawn inside the edge so that both forms are the same size.
    const QPainterPath path = starPath(rect.center(), edge / 2 - stroke / 2);
    painter->setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(favorite ? QBrush(colour) : Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

QSize FavoriteStarButton::sizeHint() const
{
    // Leaves at least 3 pixels on each side of the star for the focus ring: a size of 13.5 gives
    // 14 + 6 = 20.
    const int edge = qCeil(m_size) + 6;
    return {edge, edge};
}

void FavoriteStarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRectF star(0, 0, m_size, m_size);
    star.moveCenter(QRectF(rect()).center());
    if (hasFocus()) {
        painter.setPen(QPen(SystemColor::focusRing(palette()), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
    paint(&painter, star, isFavorite(), palette());
}
