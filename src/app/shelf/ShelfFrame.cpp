#include "shelf/ShelfFrame.h"

#include <algorithm>

int ShelfFrame::clotheslineHeight(ClotheslineTheme theme)
{
    return theme == ClotheslineTheme::minimal ? 223 : 243;
}

int ShelfFrame::panelHeight(ShelfMode mode, ClotheslineTheme theme)
{
    switch (mode) {
    case ShelfMode::clothesline:
        return theme == ClotheslineTheme::minimal ? 281 : 301;
    case ShelfMode::grid:
        return 272;
    case ShelfMode::list:
        return 340;
    }
    return 281;
}

QRect ShelfFrame::panelFrame(const QRect &visible, ShelfMode mode, ClotheslineTheme theme)
{
    const int width = std::min(visible.width() - screenMargin, maximumWidth);
    const int height = panelHeight(mode, theme);
    // The centre of a QRect of even width lies between two pixels; halve the free room.
    const int left = visible.left() + (visible.width() - width) / 2;
    return QRect(left, visible.top(), width, height);
}

QRect ShelfFrame::previewFrame(const QRect &visible, const QRect &shelf)
{
    const int width = std::min(visible.width() - 40, 720);
    const int height = std::min(std::max(visible.height() - shelf.height() - 40, 300), 560);
    const int left = visible.left() + (visible.width() - width) / 2;
    // 12 below the shelf's lower edge, unless that leaves the bottom of the area.
    const int top = std::min(shelf.top() + shelf.height() + 12, visible.top() + visible.height() - height);
    return QRect(left, top, width, height);
}
