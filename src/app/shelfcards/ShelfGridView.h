#pragma once

#include "shelfcards/ShelfCellView.h"

// Every shelf clip as a card in columns 196 to 240 wide, 14 apart, as many as the
// panel's width holds: the type and time with the pin, group and favourite marks, a
// preview of the content (text, the picture, the files), the source, the copy key's
// badge and, for text, the copy-as-Word button.
class ShelfGridView final : public ShelfCellView {
    Q_OBJECT
public:
    static constexpr int spacing = 14;
    static constexpr int cardHeight = 176;
    static constexpr int minimumColumn = 196;
    static constexpr int maximumColumn = 240;

    ShelfGridView(ClipboardStore &store, ClipboardWriter &clipboard, ShelfItemsModel &model, QWidget *parent = nullptr);

    struct Columns {
        int count = 1;
        int width = minimumColumn;
    };
    // The columns for a content width (inside the 14 of padding).
    static Columns columns(int width);

    // The card inside its cell and its buttons.
    static QRectF cardRect(const QRect &cell);
    static QRectF favoriteRect(const QRect &cell);
    static QRectF wordRect(const QRect &cell);

protected:
    Part partIn(const QRect &cell, const QPoint &point, const ClipItem &item) const override;
    void paintCell(QPainter &painter, const QRect &cell, int row) const override;
    QSize cellSize() const override;
    QRectF groupRect(const QRect &cell, const ClipItem &item) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Columns m_columns;
};
