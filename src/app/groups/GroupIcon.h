#pragma once

#include "clips/ClipGroup.h"

#include <QIcon>
#include <QWidget>

class QPainter;
class QRectF;

// A group drawn as a disc in the group's colour with its symbol in white on it, the
// symbol 0.55 times the disc's size. The history window's sidebar and the shelf's cards
// and tabs show groups this way; lists that paint their rows use paint(), menus use
// icon(). Main thread only.
class GroupIcon final : public QWidget {
    Q_OBJECT
public:
    GroupIcon(const ClipGroup &group, qreal size, QWidget *parent = nullptr);

    const ClipGroup &group() const { return m_group; }
    void setGroup(const ClipGroup &group);
    qreal iconSize() const { return m_size; }

    // The symbol's edge for a disc of `size`.
    static qreal symbolSize(qreal size) { return size * 0.55; }
    // Draws the group in the square `rect`. A symbol the program has no drawing for
    // (one stored by another version) is replaced by the first letter of the group's
    // name, so the disc is never blank.
    static void paint(QPainter *painter, const QRectF &rect, const ClipGroup &group);
    // The same as an icon, for menus and buttons.
    static QIcon icon(const ClipGroup &group, int size = 16);
    // The white symbol alone, `edge` pixels square; null for a symbol without a drawing.
    static QPixmap whiteSymbol(const QString &symbol, int edge, qreal devicePixelRatio);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ClipGroup m_group;
    qreal m_size;
};
