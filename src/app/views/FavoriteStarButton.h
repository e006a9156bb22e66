#pragma once

#include "clips/ClipItem.h"

#include <QAbstractButton>
#include <QColor>

class ClipboardStore;
class QPainter;
class QPalette;
class QRectF;

// The star that marks a clip as a favourite: filled yellow while the clip is one, an
// outline in the secondary colour otherwise; a click flips the mark through the store.
// The button follows the store, so the star changes wherever the mark was changed.
//
// Lists that paint their rows (the history list, the shelf's grid and list) draw the
// same star with paint() and the same texts, and hand a click on it to the store's
// toggleFavorite() themselves. Main thread only.
class FavoriteStarButton final : public QAbstractButton {
    Q_OBJECT
public:
    // `size` is the star's edge in device-independent pixels. The store must outlive
    // the button.
    FavoriteStarButton(const ClipItem &item, ClipboardStore &store, qreal size, QWidget *parent = nullptr);

    const ClipItem &item() const { return m_item; }
    void setItem(const ClipItem &item);
    bool isFavorite() const { return isFavorite(m_item); }
    qreal starSize() const { return m_size; }

    // An absent mark counts as no favourite.
    static bool isFavorite(const ClipItem &item);
    // "取消收藏" for a favourite, "收藏" otherwise.
    static QString toolTipFor(bool favorite);
    // "取消收藏<title>" or "收藏<title>".
    static QString accessibleNameFor(const ClipItem &item);
    // Yellow for a favourite, the palette's secondary colour otherwise.
    static QColor colorFor(bool favorite, const QPalette &palette);
    // Draws the star centred in `rect`, as large as fits.
    static void paint(QPainter *painter, const QRectF &rect, bool favorite, const QPalette &palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void followStore();

    ClipboardStore &m_store;
    ClipItem m_item;
    qreal m_size;
};
