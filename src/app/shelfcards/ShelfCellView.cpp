/*
 * Shows the shelf's clips as cells of a QListView, with its own painting, pointer handling and
 * time labels. QListView asks the delegate to paint a cell, and the delegate hands that back to
 * the view's paintCell. Pointer events go through rowAt, which finds the row and the part under a
 * point; moves then lead to setHovered and finished clicks to activate, both of which end in
 * ShelfCardActions. Changes of the model can move cells under a resting pointer or alter which
 * time label turns first, so they trigger a new hover lookup or a new scan of the times.
 */
#include "shelfcards/ShelfCellView.h"

#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "shelfcards/ClipThumbnailCache.h"
#include "shelfcards/ShelfItemsModel.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "views/FavoriteStarButton.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

// Hands the painting of each visible cell to its view.
class ShelfCellDelegate final : public QStyledItemDelegate {
public:
    explicit ShelfCellDelegate(ShelfCellView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The painter is shared by the cells of one paint pass, so whatever a cell changes on it
        // is undone before the next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        m_view->paintCell(*painter, option.rect, index.row());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_view->cellSize(); }

private:
    ShelfCellView *m_view;
};

ShelfCellView::ShelfCellView(ClipboardStore &store, ClipboardWriter &clipboard, ShelfItemsModel &model, QWidget *parent)
    : QListView(parent)
    , m_store(store)
    , m_clipboard(clipboard)
    , m_model(model)
{
    setModel(&model);
    setItemDelegate(new ShelfCellDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    // QListView takes one size hint for all rows, so cells of differing heights would be laid out
    // wrongly.
    setUniformItemSizes(true);
    // Rows are laid out 200 at a time with events handled in between, so a long list does not
    // block the window.
    setLayoutMode(Batched);
    setBatchSize(200);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    // The viewport must not fill itself: paintEvent draws a sheet with rounded corners, and a
    // filled background would show outside them.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    connect(&ClipThumbnailCache::shared(), &ClipThumbnailCache::ready, viewport(), [this] { viewport()->update(); });
    connect(&m_store, &ClipboardStore::groupsChanged, viewport(), [this] { viewport()->update(); });
    // The pointer may now be over another cell, or none.
    connect(&model, &QAbstractItemModel::modelReset, this, &ShelfCellView::hoverUnderPointer);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &ShelfCellView::hoverUnderPointer);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &ShelfCellView::hoverUnderPointer);
    // New or copied-again clips may turn first.
    const auto rescan = [this] { m_times.timesChanged(); };
    connect(&model, &QAbstractItemModel::modelReset, this, rescan);
    connect(&model, &QAbstractItemModel::rowsInserted, this, rescan);
    // Removed rows need no rescan, as taking a clip away can only put the next turn off.
    connect(&model, &QAbstractItemModel::dataChanged, this, rescan);
}

void ShelfCellView::hoverUnderPointer()
{
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    if (!isVisible() || !viewport()->rect().contains(point))
        return;
    // The cells are laid out lazily; where they lie must be known now.
    executeDelayedItemsLayout();
    const std::optional<int> row = rowAt(point);
    setHovered(row ? std::optional<QUuid>(m_model.clip(*row).id) : std::nullopt);
}

// A row out of range gives an empty rectangle, which contains no point.
QRect ShelfCellView::cellRect(int row) const
{
    return row >= 0 && row < m_model.rowCount() ? visualRect(m_model.index(row)) : QRect();
}

std::optional<int> ShelfCellView::rowAt(const QPoint &point, Part *part) const
{
    // With no cell at the point, `part` is left untouched, so callers set it to Part::none
    // beforehand. A point inside a cell's rectangle but on none of its parts sets it to none and
    // also counts as no row.
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return std::nullopt;
    const Part found = partIn(visualRect(index), point, m_model.clip(index.row()));
    if (part)
        *part = found;
    if (found == Part::none)
        return std::nullopt;
    return index.row();
}

QString ShelfCellView::groupName(const ClipItem &item) const
{
    const std::optional<ClipGroup> group = m_store.group(item);
    return group ? group->name : QString();
}

QString ShelfCellView::toolTipAt(const QPoint &point) const
{
    Part part = Part::none;
    const std::optional<int> row = rowAt(point, &part);
    if (!row)
        return {};
    const ClipItem &item = m_model.clip(*row);
    switch (part) {
    case Part::favorite: return FavoriteStarButton::toolTipFor(FavoriteStarButton::isFavorite(item));
    case Part::word: return Localization::text("复制为 Word 格式");
    case Part::pin: return Localization::text(item.pinned ? "取消固定" : "固定内容");
    case Part::cell:
        // The cell's body has a tooltip only over its group label, where it gives the group's
        // name.
        if (groupRect(cellRect(*row), item).contains(point))
            return groupName(item);
        return {};
    case Part::none: break;
    }
    return {};
}

void ShelfCellView::activate(int row, Part part)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    using Action = ShelfCardActions::Action;
    const Action action = [part] {
        // The cell's body becomes Action::body, whose effect depends on the card-click preference;
        // the other parts have a fixed action.
        switch (part) {
        case Part::cell: return Action::body;
        case Part::favorite: return Action::favorite;
        case Part::word: return Action::copyWord;
        case Part::pin: return Action::pin;
        case Part::none: break;
        }
        return Action::none;
    }();
    m_actions.activate(m_model.clip(row), action);
}

QString ShelfCellView::relativeTime(const QDateTime &time, const QDateTime &now)
{
    // A time ahead of `now` is clamped to 0 and reads as just now. The divisions round down: 3599
    // seconds give 59 minutes, 86399 give 23 hours and 172799 give 1 day.
    const qint64 seconds = std::max<qint64>(0, time.secsTo(now));
    if (seconds < 60)
        return Localization::text("刚刚");
    if (seconds < 3600)
        return Localization::format("%@ 分钟前", seconds / 60);
    if (seconds < 86400)
        return Localization::format("%@ 小时前", seconds / 3600);
    return Localization::format("%@ 天前", seconds / 86400);
}

// Milliseconds until relativeTime gives another text, always above zero. A clip 90 seconds old
// waits 30 seconds, one 110 minutes old waits 10 minutes, and one dated 5 seconds ahead waits 65
// seconds. The thresholds must match those of relativeTime, or labels would turn late or early.
qint64 ShelfCellView::relativeTimeChangesIn(const QDateTime &time, const QDateTime &now)
{
    constexpr qint64 minute = 60'000, hour = 60 * minute, day = 24 * hour;
    const qint64 age = time.msecsTo(now);
    // A time ahead of the clock reads "刚刚" until it is a minute old.
    if (age < minute)
        return minute - age;
    const qint64 step = age < hour ? minute : age < day ? hour : day;
    return step - age % step;
}

qint64 ShelfCellView::nextTimeTurn(const QDateTime &now) const
{
    // The longest wait is the upper limit and also the answer for an empty model. Every row is
    // scanned, in view or not, so scrolling does not change the result.
    qint64 wait = ShownTimes::longestWaitMs;
    for (int row = 0; row < m_model.rowCount(); ++row)
        wait = std::min(wait, relativeTimeChangesIn(m_model.clip(row).createdAt, now));
    return wait;
}

void ShelfCellView::setHovered(const std::optional<QUuid> &id)
{
    m_actions.setHovered(id);
}

void ShelfCellView::paintEvent(QPaintEvent *event)
{
    {
        // The list sits on a rounded sheet of the panel's material.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath sheet;
        sheet.addRoundedRect(QRectF(viewport()->rect()), 16, 16);
        painter.fillPath(sheet, SystemColor::faded(SystemColor::material(palette()), 0.6));
    }
    // The painter above has ended with its block. The base class opens its own on the viewport,
    // and a widget can have only one active painter at a time.
    QListView::paintEvent(event);
}

void ShelfCellView::mouseMoveEvent(QMouseEvent *event)
{
    Part part = Part::none;
    const std::optional<int> row = rowAt(event->position().toPoint(), &part);
    // Leaving the cells for a gap clears the hover as well. QListView's own handler is not called
    // here or for presses and releases, so its selecting and dragging stay out of the way.
    setHovered(row ? std::optional<QUuid>(m_model.clip(*row).id) : std::nullopt);
    viewport()->setCursor(part == Part::none || part == Part::cell ? Qt::ArrowCursor : Qt::PointingHandCursor);
    event->accept();
}

void ShelfCellView::mousePressEvent(QMouseEvent *event)
{
    m_click.press(event);
    event->accept();
}

void ShelfCellView::mouseReleaseEvent(QMouseEvent *event)
{
    // Not every release completes a click; without a result from m_click nothing is activated.
    if (const auto clicked = m_click.release(event))
        activate(clicked->row, clicked->part);
    event->accept();
}

void ShelfCellView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a double click in place of the second press. Treating it as a press lets the
    // release that follows count as a second click.
    mousePressEvent(event);
}

void ShelfCellView::leaveEvent(QEvent *event)
{
    setHovered(std::nullopt);
    QListView::leaveEvent(event);
}

void ShelfCellView::contextMenuEvent(QContextMenuEvent *event)
{
    // The event's position is in viewport coordinates, as rowAt expects, while the menu is given
    // the global one.
    const std::optional<int> row = rowAt(event->pos());
    if (!row || !menuRequested)
        return;
    event->accept();
    menuRequested(m_model.clip(*row), event->globalPos());
}

bool ShelfCellView::viewportEvent(QEvent *event)
{
    if (ShelfCardActions::showToolTip(event, viewport(), [this](const QPoint &point) { return toolTipAt(point); }))
        return true;
    // The pointer can leave the viewport while still inside the view, so this is handled besides
    // leaveEvent. If both run, the second finds no hovered clip and changes nothing.
    if (event->type() == QEvent::Leave)
        setHovered(std::nullopt);
    return QListView::viewportEvent(event);
}
