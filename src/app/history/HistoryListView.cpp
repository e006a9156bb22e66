/*
 * Lists clips one per row and decides, ahead of QListView, which mouse presses may touch the
 * selection: right presses and presses on a star are swallowed, the rest go on to the base class.
 * A star press is held in m_pressedStar until its release, which emits starClicked if it ends on
 * the same star. Around a change of the rows, scrollAnchor() has to be called before and
 * restoreScroll() after, so that the list can be shifted by the distance its top clip moved.
 */
#include "history/HistoryListView.h"

#include "appearance/SystemColor.h"
#include "history/HistoryItemDelegate.h"
#include "history/HistoryListModel.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

HistoryListView::HistoryListView(HistoryListModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new HistoryItemDelegate(this))
{
    setObjectName(QStringLiteral("historyList"));
    setModel(model);
    setItemDelegate(m_delegate);
    // Every row has the same height, so the view never measures ten thousand rows.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // restoreScroll() adds a distance in pixels to the scroll bar's value, which works only while
    // the bar counts pixels and not rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_Hover);
}

HistoryListView::ScrollAnchor HistoryListView::scrollAnchor() const
{
    ScrollAnchor anchor;
    anchor.atTop = verticalScrollBar()->value() == verticalScrollBar()->minimum();
    if (anchor.atTop)
        return anchor;
    const QModelIndex top = indexAt(QPoint(1, 0));
    if (top.isValid()) {
        anchor.clip = top.data(HistoryListModel::ClipIDRole).toUuid();
        // The row covers y = 0, so the offset is zero or negative: -10 for a row with 10 pixels
        // scrolled out above. With no row there, clip stays unset and restoreScroll() leaves the
        // list alone.
        anchor.offset = visualRect(top).top();
    }
    return anchor;
}

void HistoryListView::restoreScroll(const ScrollAnchor &anchor)
{
    if (anchor.atTop) {
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        return;
    }
    const int row = anchor.clip ? m_model->rowOf(*anchor.clip) : -1;
    if (row < 0)
        return;
    // The rows' places as they are now, not as they were before the change.
    executeDelayedItemsLayout();
    // With an offset of -10 and the clip now at 46 because a 56-pixel row came in above it, moved
    // is 56; scrolling down by that puts the clip back at -10.
    const int moved = visualRect(m_model->index(row)).top() - anchor.offset;
    if (moved != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
}

void HistoryListView::setEmptyText(const QString &text)
{
    if (text == m_emptyText)
        return;
    m_emptyText = text;
    viewport()->update();
}

void HistoryListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_emptyText.isEmpty() || m_model->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(SystemColor::secondaryText(palette()));
    const QRect room = viewport()->rect().adjusted(16, 24, -16, -16);
    painter.drawText(room, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
}

QRect HistoryListView::starRect(int row) const
{
    const QModelIndex index = m_model->index(row);
    const QRect rowRect = visualRect(index);
    if (!rowRect.isValid() || !viewport()->rect().intersects(rowRect))
        return {};
    return HistoryItemDelegate::starRect(rowRect, font());
}

QModelIndex HistoryListView::starAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (index.isValid() && HistoryItemDelegate::starTarget(visualRect(index), font()).contains(position))
        return index;
    return {};
}

void HistoryListView::mousePressEvent(QMouseEvent *event)
{
    // A secondary click opens the clip's menu and leaves the selection alone.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (const QModelIndex star = starAt(event->position().toPoint()); star.isValid()) {
            m_pressedStar = star;
            event->accept();
            return;
        }
    }
    m_pressedStar = QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

void HistoryListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The persistent index follows its row if rows move between press and release, and turns
    // invalid if the row goes. It is cleared before the signal goes out, so a slot that changes
    // the rows finds no press pending.
    if (m_pressedStar.isValid()) {
        const QModelIndex star = starAt(event->position().toPoint());
        const QPersistentModelIndex pressed = m_pressedStar;
        m_pressedStar = QPersistentModelIndex();
        if (event->button() == Qt::LeftButton && star == pressed)
            Q_EMIT starClicked(star);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void HistoryListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second click on the star is a second flip, not a double click on the row.
    if (event->button() == Qt::LeftButton && starAt(event->position().toPoint()).isValid()) {
        // Qt sends two quick clicks as press, release, double click, release: taking the double
        // click for a press sets m_pressedStar again, and the release that follows can emit the
        // second starClicked.
        mousePressEvent(event);
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void HistoryListView::contextMenuEvent(QContextMenuEvent *event)
{
    QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    const QPoint global = event->reason() == QContextMenuEvent::Mouse
        ? event->globalPos()
        : viewport()->mapToGlobal(visualRect(index).center());
    Q_EMIT menuRequested(index, global);
}
