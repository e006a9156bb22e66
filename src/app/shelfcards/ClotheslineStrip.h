#pragma once

#include "clips/ClipItem.h"
#include "settings/ClotheslineTheme.h"
#include "shelfcards/CardClick.h"
#include "shelfcards/ClipCardPainter.h"
#include "shelfcards/ShelfCardActions.h"
#include "shelfcards/ShelfItemsModel.h"
#include "tables/RecognizedTable.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class ClipboardStore;
class ClipboardWriter;

// The clothesline: the shelf's clips hanging side by side as cards on one line that
// scrolls sideways, centred while they fit. One view paints every card (at most 30);
// the card under the pointer straightens, grows and becomes the store's hovered clip,
// which the shelf's keys act on. A click acts as the card-click preference says; the
// star, copy-as-table and copy-as-Word buttons act on their card.
//
// Main thread only.
class ClotheslineStrip final : public QAbstractItemView {
    Q_OBJECT
public:
    // Left and right of the line's first and last card.
    static constexpr int sideMargin = 28;

    ClotheslineStrip(ClipboardStore &store, ClipboardWriter &clipboard, ShelfItemsModel &model, QWidget *parent = nullptr);

    void setTheme(ClotheslineTheme theme);
    ClotheslineTheme theme() const { return m_theme; }

    // Called with a text clip whose full text is to be shown.
    std::function<void(const ClipItem &)> previewItem;
    // Called after a card's action (copy, copy as table or Word): hides the shelf unless
    // it is pinned.
    std::function<void()> dismissAfterAction;
    // A secondary click on a card: its clip and the global position of the click.
    std::function<void(const ClipItem &, const QPoint &)> menuRequested;
    // The tables recognised in a picture before, for a drag with the Excel key.
    std::function<std::optional<QList<RecognizedTable>>(const ClipItem &)> recognizedTables;

    // The card of the clip at that shelf position, in viewport coordinates (posed, with
    // the peg); empty when there is none.
    QRect cardRect(int row) const;
    // The text clip whose card is under the pointer, within the visible part of the line.
    std::optional<ClipItem> textClipUnderPointer() const;
    // Takes the card under the pointer as hovered, as if the pointer had just moved
    // there: for a line shown or filled anew under a pointer that rests. Nothing
    // happens while the line is hidden or the pointer is elsewhere.
    void hoverUnderPointer();
    // What the card under a viewport point is, and which of its parts.
    std::optional<int> rowAt(const QPoint &point, ClipCardPainter::Part *part = nullptr) const;
    // The tooltip a point of the line shows.
    QString toolTipAt(const QPoint &point) const;
    // Carries out a click on a part of a card as the user's would.
    void activate(int row, ClipCardPainter::Part part);
    // The picture a dragged card shows under the pointer: its body tilted and lifted
    // with a shadow, 24 of margin on every side.
    QPixmap dragPicture(int row) const;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Left edge of the first card in content coordinates (before scrolling).
    qreal firstCardLeft() const;
    qreal contentWidth() const;
    QPointF slotOrigin(int row) const;
    ClipCardPainter::Content content(int row) const;
    ClipCardPainter::Look look(int row) const;
    // The pointer entered a card (or none): the store's hovered clip follows.
    void setHovered(const std::optional<QUuid> &id);
    void animate();
    // Drags the card out in the form the held keys choose; returns when it is dropped
    // or given up.
    void startDrag(int row);

    ClipboardStore &m_store;
    ClipboardWriter &m_clipboard;
    ShelfItemsModel &m_model;
    ClotheslineTheme m_theme = ClotheslineTheme::minimal;
    ShelfCardActions m_actions{m_store, m_clipboard, m_model.filter(),
                               [this](const ClipItem &item) {
                                   if (previewItem)
                                       previewItem(item);
                               },
                               [this] {
                                   if (dismissAfterAction)
                                       dismissAfterAction();
                               }};
    // How far each card is into its hover look (0 to 1), while it changes or holds.
    QHash<QUuid, qreal> m_hoverProgress;
    QTimer m_animation;
    QElapsedTimer m_clock;
    CardClick<ClipCardPainter::Part> m_click{[this](const QPoint &point, ClipCardPainter::Part *part) { return rowAt(point, part); }};
    std::optional<QUuid> m_dragged;
};
