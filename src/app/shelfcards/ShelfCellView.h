#pragma once

#include "clips/ClipItem.h"
#include "shelfcards/CardClick.h"
#include "shelfcards/ShelfCardActions.h"
#include "shelfcards/ShelfItemsModel.h"
#include "views/ShownTimes.h"

#include <QListView>
#include <QUuid>

#include <functional>
#include <optional>

class ClipboardStore;
class ClipboardWriter;
class QPainter;

// What the grid and list modes share: a lazily laid out list of every shelf clip (only
// the cells in sight are painted, pictures come decoded from the thumbnail cache), the
// store's hovered clip following the pointer, a click acting as the card-click
// preference says (a preview opens the history window on the clip), the favourite,
// copy-as-Word and pin buttons of a cell, and the clip menu on a secondary click. The
// grid and the list only say how big a cell is, what lies where in it and how it looks.
//
// Main thread only.
class ShelfCellView : public QListView {
    Q_OBJECT
public:
    enum class Part { none, cell, favorite, word, pin };

    ShelfCellView(ClipboardStore &store, ClipboardWriter &clipboard, ShelfItemsModel &model, QWidget *parent = nullptr);

    // Opens the history window with the clip selected (hides the shelf unless pinned).
    std::function<void(const QUuid &id)> openHistory;
    // Hides the shelf unless it is pinned: after a copy.
    std::function<void()> dismissAfterAction;
    // A secondary click on a cell: its clip and the global position.
    std::function<void(const ClipItem &, const QPoint &)> menuRequested;

    // The cell of a shelf position and what lies under a viewport point.
    QRect cellRect(int row) const;
    std::optional<int> rowAt(const QPoint &point, Part *part = nullptr) const;
    // Takes the cell under the pointer as hovered, as if the pointer had just moved
    // there: for a view shown or filled anew under a pointer that rests. Nothing
    // happens while the view is hidden or the pointer is elsewhere.
    void hoverUnderPointer();
    // Carries out a click on a part of a cell as the user's would.
    void activate(int row, Part part);
    // The tooltip of a point of the viewport.
    QString toolTipAt(const QPoint &point) const;

    // "刚刚", "5 分钟前", ... for a creation time.
    static QString relativeTime(const QDateTime &time, const QDateTime &now);
    // Milliseconds from `now` until relativeTime(time, ...) reads otherwise.
    static qint64 relativeTimeChangesIn(const QDateTime &time, const QDateTime &now);

protected:
    // The part of the cell at `cell` under `point` for that clip.
    virtual Part partIn(const QRect &cell, const QPoint &point, const ClipItem &item) const = 0;
    virtual void paintCell(QPainter &painter, const QRect &cell, int row) const = 0;
    virtual QSize cellSize() const = 0;

    ClipboardStore &store() const { return m_store; }
    ShelfItemsModel &items() const { return m_model; }
    // The group tile and tooltips of a clip's group, when it has one that exists.
    QString groupName(const ClipItem &item) const;
    // The rectangle of the group tile in the cell, if any (for its tooltip).
    virtual QRectF groupRect(const QRect &cell, const ClipItem &item) const = 0;

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class ShelfCellDelegate;
    void setHovered(const std::optional<QUuid> &id);
    // Milliseconds until the first of the cards' times reads otherwise.
    qint64 nextTimeTurn(const QDateTime &now) const;

    ClipboardStore &m_store;
    ClipboardWriter &m_clipboard;
    ShelfItemsModel &m_model;
    ShelfCardActions m_actions{m_store, m_clipboard, m_model.filter(),
                               [this](const ClipItem &item) {
                                   if (openHistory)
                                       openHistory(item.id);
                               },
                               [this] {
                                   if (dismissAfterAction)
                                       dismissAfterAction();
                               }};
    // Each card's time reads "刚刚", then "1 分钟前", ... while the shelf stays open.
    ShownTimes m_times{*this, [this] { viewport()->update(); },
                       [this](const QDateTime &now) { return nextTimeTurn(now); }};
    CardClick<Part> m_click{[this](const QPoint &point, Part *part) { return rowAt(point, part); }};
};
