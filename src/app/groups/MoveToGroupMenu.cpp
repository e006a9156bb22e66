/*
 * Fills a submenu with one entry per group of the store, plus one for leaving the current group.
 * The constructor, setItem() and two signals all lead to rebuild(), which discards the old entries
 * and derives the new ones from m_store and m_item. Choosing an entry only calls the store; m_item
 * stays as it is until setItem().
 */
#include "groups/MoveToGroupMenu.h"

#include "appearance/SymbolIcon.h"
#include "groups/GroupIcon.h"
#include "settings/Localization.h"
#include "store/ClipboardStore.h"
#include "views/MenuAction.h"

MoveToGroupMenu::MoveToGroupMenu(const ClipItem &item, ClipboardStore &store, QWidget *parent)
    : QMenu(parent)
    , m_store(store)
    , m_item(item)
{
    setObjectName(QStringLiteral("moveToGroupMenu"));
    setTitle(MenuAction::actionText(Localization::text("移到分组")));
    setIcon(SymbolIcon::menuIcon(QStringLiteral("folder")));
    menuAction()->setIconVisibleInMenu(true);
    connect(this, &QMenu::aboutToShow, this, &MoveToGroupMenu::rebuild);
    connect(&m_store, &ClipboardStore::groupsChanged, this, &MoveToGroupMenu::rebuild);
    rebuild();
}

void MoveToGroupMenu::setItem(const ClipItem &item)
{
    m_item = item;
    rebuild();
}

void MoveToGroupMenu::rebuild()
{
    clear();
    const QList<ClipGroup> groups = m_store.groups();
    if (groups.isEmpty()) {
        QAction *note = addAction(MenuAction::actionText(Localization::text("还没有分组，请在筛选面板中新建")));
        note->setEnabled(false);
    }
    // The entries capture the store's address and copies of the clip and group, so they do not
    // depend on this menu's members or on the loop variable.
    ClipboardStore *store = &m_store;
    const ClipItem item = m_item;
    for (const ClipGroup &group : groups) {
        // A clip without a group matches no id, so each entry then shows its group's own symbol.
        const bool current = item.groupID() == group.id;
        MenuAction entry{group.name, current ? QStringLiteral("checkmark") : group.symbol, std::nullopt,
                         [store, item, group] { store->move(item, group); }};
        QAction *action = entry.addTo(this);
        // A symbol stored by another version, without a drawing here, still shows which
        // group is which.
        if (!current && action->icon().isNull())
            action->setIcon(GroupIcon::icon(group));
        action->setData(group.id);
    }
    if (item.groupID()) {
        addSeparator();
        MenuAction leave{Localization::text("移出分组"), QStringLiteral("folder.badge.minus"), std::nullopt,
                         [store, item] { store->move(item, std::nullopt); }};
        leave.addTo(this);
    }
}
