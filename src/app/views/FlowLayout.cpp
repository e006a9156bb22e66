/*
 * Wraps items into rows, with arrange() as the pure calculation beneath both sizeForWidth() and
 * setGeometry(). Both feed it the natural sizes of the visible items, so the measured height
 * agrees with the placement. heightForWidth() caches its last answer, and invalidate() drops it,
 * so whatever changes the items or the spacing has to call that.
 */
#include "views/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <limits>

FlowLayout::Arrangement FlowLayout::arrange(int widthLimit, const QList<QSize> &sizes, int spacing)
{
    Arrangement result;
    result.origins.reserve(sizes.size());
    // 64 bits: an unbounded width limit plus a child must not wrap around.
    qint64 x = 0;
    qint64 y = 0;
    qint64 rowHeight = 0;
    qint64 width = 0;
    for (const QSize &size : sizes) {
        const qint64 w = size.width();
        const qint64 h = size.height();
        // With a limit of 100, spacing 8 and widths 40, 50 and 30, the second item ends at 48 + 50
        // = 98 and stays; the third would end at 106 + 30 = 136 and wraps. The test on x keeps an
        // item that is too wide from leaving an empty row before it.
        if (x > 0 && widthLimit < x + w) {
            y += rowHeight + spacing;
            rowHeight = 0;
            x = 0;
        }
        result.origins.append(QPoint(int(x), int(y)));
        x += w + spacing;
        // x already includes the gap after this item, which is no part of the row's width.
        width = std::max(width, x - spacing);
        rowHeight = std::max(rowHeight, h);
    }
    const qint64 limit = std::numeric_limits<int>::max();
    result.size = QSize(int(std::min(width, limit)), int(std::min(y + rowHeight, limit)));
    return result;
}

FlowLayout::FlowLayout(int spacing, QWidget *parent)
    : QLayout(parent)
    , m_spacing(std::max(0, spacing))
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt() hands that ownership to its caller.
    qDeleteAll(m_items);
}

void FlowLayout::setSpacing(int spacing)
{
    m_spacing = std::max(0, spacing);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Code that walks a layout stops at the null returned past the end.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

void FlowLayout::invalidate()
{
    m_cachedWidth = -1;
    QLayout::invalidate();
}

QList<QLayoutItem *> FlowLayout::visibleItems() const
{
    QList<QLayoutItem *> items;
    items.reserve(m_items.size());
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            items.append(item);
    }
    return items;
}

QList<QSize> FlowLayout::naturalSizes(const QList<QLayoutItem *> &items) const
{
    QList<QSize> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem *item : items)
        sizes.append(item->sizeHint().expandedTo(QSize(0, 0)));
    return sizes;
}

QSize FlowLayout::sizeForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    const QSize size = arrange(inner, naturalSizes(visibleItems()), m_spacing).size;
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int FlowLayout::heightForWidth(int width) const
{
    if (width != m_cachedWidth) {
        m_cachedHeight = sizeForWidth(width).height();
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // sizeForWidth() takes the margins off again, so the items wrap at exactly unspecifiedWidth.
    return sizeForWidth(unspecifiedWidth + margins.left() + margins.right());
}

QSize FlowLayout::minimumSize() const
{
    // The widest item keeps its natural width, so the layout is never narrower.
    int widest = 0;
    for (const QSize &size : naturalSizes(visibleItems()))
        widest = std::max(widest, size.width());
    const QMargins margins = contentsMargins();
    // The height depends on the width, so it is left to heightForWidth().
    return QSize(widest + margins.left() + margins.right(), 0);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = visibleItems();
    const QList<QSize> sizes = naturalSizes(items);
    const Arrangement arrangement = arrange(inner.width(), sizes, m_spacing);
    // Items, sizes and origins share one index because all three come from the same visible list.
    for (qsizetype i = 0; i < items.size(); ++i)
        items.at(i)->setGeometry(QRect(inner.topLeft() + arrangement.origins.at(i), sizes.at(i)));
}
