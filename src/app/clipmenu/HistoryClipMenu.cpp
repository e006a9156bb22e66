/*
 * Assembles the context menu of a history clip from blocks that depend on its kind: link cleaning,
 * table recognition and AI entries decide for themselves whether they appear, text clips get tools
 * of their own, and the keeping entries close the menu for every kind. Availability, titles and
 * symbols are settled while the menu is built. The entries capture a copy of the clip and a
 * guarded pointer to the router or store, so a choice made after either is gone does nothing.
 */
#include "clipmenu/HistoryClipMenu.h"

#include "clipmenu/AIActionMenu.h"
#include "clipmenu/CleanURLMenu.h"
#include "commands/CommandRouter.h"
#include "groups/MoveToGroupMenu.h"
#include "settings/Localization.h"
#include "store/ClipboardStore.h"
#include "views/MenuAction.h"

#include <QMenu>
#include <QPointer>

void HistoryClipMenu::addImageTableEntry(QMenu *menu, const ClipItem &item, CommandRouter &router)
{
    if (item.kind != ClipItem::Kind::image)
        return;
    QPointer<CommandRouter> target(&router);
    const std::optional<QUuid> running = router.recognizingClip();
    // With no recognition running the optional is empty and equals no id. Only the clip being
    // recognized gets the cancel entry, which takes the place of the start entry.
    if (running == item.id) {
        MenuAction::addEntry(menu, "取消表格识别", "xmark.circle", [target] {
            if (target)
                target->cancelTableRecognition();
        });
        return;
    }
    // A recognition running on another clip leaves the entry visible but disabled.
    const bool enabled = router.isAvailable(AppCommand::recognizeImageTable) && !running;
    MenuAction::addEntry(menu, "识别并导出 Excel", "text.viewfinder",
             [target, item] {
                 if (target)
                     target->recognizeClipTable(item);
             },
             enabled);
    // Told while the menu is being built, before anything is chosen, and only if the entry can be
    // used.
    if (enabled)
        router.expectImageTable();
}

void HistoryClipMenu::populate(QMenu *menu, const ClipItem &item, ClipboardStore &store, CommandRouter &router)
{
    QPointer<CommandRouter> target(&router);
    // The empty last member means nothing is run after the write. The temporary may end here
    // because addTo() copies it into its action.
    CleanURLMenu{item, &router.clipboard(), {}}.addTo(menu);
    addImageTableEntry(menu, item, router);
    AIActionMenu::addTo(menu, item, router);

    // These entries stay in the menu when their command is unavailable; they are only disabled,
    // each by its own command.
    if (item.kind == ClipItem::Kind::text) {
        MenuAction::addEntry(menu, "分词（大爆炸）…", "textformat.abc",
                 [target, item] {
                     if (target)
                         target->splitWords(item);
                 },
                 router.isAvailable(AppCommand::splitClipboardWords));
        MenuAction::addEntry(menu, "钉为便签", "note.text",
                 [target, item] {
                     if (target)
                         target->pinSticky(item);
                 },
                 router.isAvailable(AppCommand::pinStickyFromClipboard));
        MenuAction::addEntry(menu, "导出 XMind 思维导图…", "brain",
                 [target, item] {
                     if (target)
                         target->exportClip(item, ExportFormat::xmind);
                 },
                 router.isAvailable(AppCommand::exportCurrentXMind));
        addNoteTakingEntries(menu, item, router);
    }
    addKeepingEntries(menu, item, store);
}

void HistoryClipMenu::addNoteTakingEntries(QMenu *menu, const ClipItem &item, CommandRouter &router)
{
    QPointer<CommandRouter> target(&router);
    MenuAction::addEntry(menu, "保存到 Obsidian", "book",
             [target, item] {
                 if (target)
                     target->saveClipToObsidian(item);
             },
             router.isAvailable(AppCommand::saveToObsidian));
}

void HistoryClipMenu::addKeepingEntries(QMenu *menu, const ClipItem &item, ClipboardStore &store,
                                        const char *pinTitle)
{
    QPointer<ClipboardStore> clips(&store);
    // A clip without a favourite value counts as not being a favourite.
    const bool favorite = item.favorite().value_or(false);
    MenuAction::addEntry(menu, favorite ? "取消收藏" : "收藏", favorite ? "star.slash" : "star", [clips, item] {
        if (clips)
            clips->toggleFavorite(item);
    });
    // addMenu() doesn't take ownership of a submenu; passing `menu` as the parent is what gets it
    // deleted along with the menu.
    menu->addMenu(new MoveToGroupMenu(item, store, menu));
    // Callers can word the pin entry through `pinTitle`, but the title for unpinning is fixed.
    MenuAction::addEntry(menu, item.pinned ? "取消固定" : pinTitle, item.pinned ? "pin.slash" : "pin", [clips, item] {
        if (clips)
            clips->togglePin(item);
    });
    menu->addSeparator();
    MenuAction::addEntry(menu, "删除记录", "trash",
             [clips, item] {
                 if (clips)
                     clips->deleteItem(item);
             },
             true, MenuAction::Role::destructive);
}
