#pragma once

#include "clips/ClipItem.h"

#include <functional>

class ClipboardStore;
class CommandRouter;
class QMenu;

// Every command the shelf offers for one clip, as the context menu of a clothesline
// card, a grid card and a list row: copying, the table and Word copies, the splitter,
// the exports and previews, table recognition, AI, a sticky note, Obsidian, favourite,
// group, pin and delete. The work of other components goes through the command router,
// whose isAvailable() keeps an entry visible but disabled until its component is there.
// Every entry acts on the clip as it was when the menu was built.
//
// Main thread only.
class ShelfItemMenu {
public:
    // Where the menu is opened: a clothesline card names its pin entry after the line.
    enum class Place { card, cell };

    struct Actions {
        // Opens the clip's full preview: the text preview beside the shelf for a card,
        // the history window on the clip for a grid card or list row.
        std::function<void()> openPreview;
        // Hides the shelf unless it is pinned; run after copying.
        std::function<void()> dismiss;
    };

    // Fills `menu` (which the caller shows and deletes).
    static void populate(QMenu *menu, const ClipItem &item, ClipboardStore &store, CommandRouter &router,
                         const Actions &actions, Place place);
};
