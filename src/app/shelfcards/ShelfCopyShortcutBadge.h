#pragma once

#include <QPalette>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// The small "Ctrl+1" ... "Ctrl+9", "Ctrl+0" badge of the first ten clips of the shelf,
// matching the keys that copy them. Worn by clothesline cards, grid cards and list rows;
// painted, since those are painted by their views' delegates.
class ShelfCopyShortcutBadge {
public:
    // The digit of the key for a shelf position (1 ... 9, then 0), none from the
    // eleventh clip on.
    static std::optional<int> digit(int index);
    // "Ctrl+1", or empty past the tenth clip.
    static QString text(int index);
    // What assistive technology reads: "按 Ctrl+1 复制，再按 Ctrl+V 粘贴".
    static QString accessibleText(int index);
    // The badge's size; empty past the tenth clip.
    static QSizeF size(int index);
    // Paints the badge with its top-left corner at `topLeft`; nothing past the tenth.
    static void paint(QPainter &painter, const QPointF &topLeft, int index, const QPalette &palette);
};
