#pragma once

#include "clips/ClipGroup.h"

#include <QColor>

// The colour each group colour is drawn in: the desktop's usual named colours, the same
// in the group editor, the group icon and every list that shows a group.
class GroupPalette {
public:
    static QColor color(GroupColor color);
};
