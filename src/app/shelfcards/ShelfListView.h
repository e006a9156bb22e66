#pragma once

#include "shelfcards/ShelfCellView.h"

// Every shelf clip as a row: the copy key's badge, a 44-point thumbnail, the title above
// the type and source, the time, and the copy-as-Word (text), group, favourite and pin
// buttons.
class ShelfListView final : public ShelfCellView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int rowSpacing = 8;

    ShelfListView(ClipboardStore &store, ClipboardWriter &clipboard, ShelfItemsModel &model, QWidget *parent = nullptr);

    // The row inside its cell and its parts.
    static QRectF rowRect(const QRect &cell);
    static QRectF pinRect(const QRect &cell);
    static QRectF favoriteRect(const QRect &cell);
    static QRectF thumbnailRect(const QRect &cell, int index);
    // The group tile, then the Word button, right to left before the star.
    static QRectF groupTileRect(const QRect &cell);
    static QRectF wordRect(const QRect &cell, bool hasGroup);

protected:
    Part partIn(const QRect &cell, const QPoint &point, const ClipItem &item) const override;
    void paintCell(QPainter &painter, const QRect &cell, int row) const override;
    QSize cellSize() const override;
    QRectF groupRect(const QRect &cell, const ClipItem &item) const override;
    void resizeEvent(QResizeEvent *event) override;
};
