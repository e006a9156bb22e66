#pragma once

#include "clips/ClipItem.h"

class ClipboardStore;
class CommandRouter;
class QMenu;

// The context menu of a clip in the history list: cleaning its link, table recognition
// (pictures), the AI actions and the user's prompts (AIActionMenu), the word splitter, a sticky note,
// XMind, Obsidian and the notes application (text clips), favourite, group, pin and
// delete. Every entry acts on the clip as it was when the menu was built. The work of
// features that come with other components goes through the command router, whose
// isAvailable() keeps those entries visible but disabled until the component is there.
class HistoryClipMenu {
public:
    // Fills `menu` (which the caller shows and deletes).
    static void populate(QMenu *menu, const ClipItem &item, ClipboardStore &store, CommandRouter &router);

    // The picture's table-recognition entry, shared with the detail pane: "取消表格识别"
    // while that clip's table is being recognised, else "识别并导出 Excel" (disabled
    // while another picture's table is). Nothing for a clip that is no picture.
    static void addImageTableEntry(QMenu *menu, const ClipItem &item, CommandRouter &router);
    // "保存到 Obsidian" (text clips).
    static void addNoteTakingEntries(QMenu *menu, const ClipItem &item, CommandRouter &router);
    // The clip's keeping: favourite, group, pin (`pinTitle` names the pin of an unpinned
    // clip), a divider and delete.
    static void addKeepingEntries(QMenu *menu, const ClipItem &item, ClipboardStore &store,
                                  const char *pinTitle = "固定内容");
};
