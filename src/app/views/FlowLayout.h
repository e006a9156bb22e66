#pragma once

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>

// Sets its items out left to right at their natural size, `spacing` apart, and wraps
// them into rows: an item starts a new row when the row already holds one and the item
// would end beyond the width. Items sit at the top-left of their place (no stretching,
// no vertical centring); a new row starts `spacing` below the tallest item of the row
// before. An item wider than the width stands alone on its row at its natural width.
// Used by the shelf's filter chips and the word splitter's chips.
//
// Main thread only, like every layout. Hidden widgets take no place.
class FlowLayout final : public QLayout {
    Q_OBJECT
public:
    // The width wrapped at when nobody says how wide the layout is (its size hint).
    static constexpr int unspecifiedWidth = 400;

    struct Arrangement {
        QSize size;            // width of the widest row by the height of all rows
        QList<QPoint> origins; // one top-left corner per item, in item order
    };
    // The rows for items of these sizes within `widthLimit`; the one rule both the
    // measuring and the placing follow.
    static Arrangement arrange(int widthLimit, const QList<QSize> &sizes, int spacing);

    explicit FlowLayout(int spacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    int spacing() const { return m_spacing; }
    void setSpacing(int spacing) override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

    // The size the items take within `width` (margins included).
    QSize sizeForWidth(int width) const;

private:
    QList<QLayoutItem *> visibleItems() const;
    QList<QSize> naturalSizes(const QList<QLayoutItem *> &items) const;

    QList<QLayoutItem *> m_items;
    int m_spacing = 0;
    // heightForWidth is asked again and again for the same width while a window lays
    // itself out; the answer holds until the items change.
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
