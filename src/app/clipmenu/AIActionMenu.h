#pragma once

#include "clips/ClipItem.h"

class CommandRouter;
class QMenu;

// The AI block of a clip's context menu, placed by the history list's and the shelf's
// clip menus: a divider, "AI 总结", "AI 翻译", "AI 润色" and, while any prompt template is
// enabled, the submenu "自定义提示词" with one entry per enabled template in list order.
// Nothing at all (not even the divider) for a clip that is not text or whose text is
// blank. The entries run on the menu's clip through the router; with AI switched off
// they open the AI settings instead. Disabled while the AI component is not there. The
// templates are read each time the menu is built.
class AIActionMenu {
public:
    static void addTo(QMenu *menu, const ClipItem &item, CommandRouter &router);
};
