#pragma once

#include "clips/ClipItem.h"

#include <QMenu>

class ClipboardStore;

// The "移到分组" submenu: puts one clip into one of the store's groups, or takes it out
// of its group, always through ClipboardStore::move(). Its entries are built afresh
// each time it opens and whenever the groups change, from the clip value the host gave
// last (the check mark and "移出分组" follow that value's group). Placed in the history
// list's clip menu, the clip detail pane and the shelf's clip menus. Main thread only.
class MoveToGroupMenu final : public QMenu {
    Q_OBJECT
public:
    // The store must outlive the menu.
    MoveToGroupMenu(const ClipItem &item, ClipboardStore &store, QWidget *parent = nullptr);

    const ClipItem &item() const { return m_item; }
    void setItem(const ClipItem &item);
    void rebuild();

private:
    ClipboardStore &m_store;
    ClipItem m_item;
};
