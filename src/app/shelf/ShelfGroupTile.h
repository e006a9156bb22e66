#pragma once

#include "clips/ClipGroup.h"

#include <QPalette>
#include <QRectF>

class QPainter;

// A group's small tile: a rounded square in the group's colour with its symbol in white.
class ShelfGroupTile {
public:
    static QColor colour(GroupColor colour, const QPalette &palette);
    static void paint(QPainter &painter, const QRectF &box, const ClipGroup &group, const QPalette &palette);
};
