/*
 * Builds the context menu for one clip in a fixed order: copying first, then for text clips the
 * conversions, exports and previews, then the entries of other menu helpers, with the keeping
 * entries last. Callbacks that act on the clip carry their own copy of it and a guarded pointer to
 * the router or its clipboard, because they run after populate() has returned. The copying entries
 * made here finish by running the caller's dismiss callback; exports, previews, word splitting and
 * the sticky note do not. Availability is read from the router once, while the menu is being
 * built.
 */
#include "shelf/ShelfItemMenu.h"

#include "appearance/SymbolIcon.h"
#include "clipmenu/AIActionMenu.h"
#include "clipmenu/CleanURLMenu.h"
#include "clipmenu/HistoryClipMenu.h"
#include "commands/CommandRouter.h"
#include "settings/Localization.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "views/MenuAction.h"

#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace {


// Runs a callback that may be empty.
void call(const std::function<void()> &callback)
{
    if (callback)
        callback();
}

} // namespace

// Nothing here clears the menu first, so a second call on the same menu would append the entries
// again.
void ShelfItemMenu::populate(QMenu *menu, const ClipItem &item, ClipboardStore &store, CommandRouter &router,
                             const Actions &actions, Place place)
{
    // A QPointer turns null when its object is destroyed, so an entry triggered after that skips
    // the work instead of reaching through a dangling reference.
    QPointer<ClipboardWriter> clips(&router.clipboard());
    QPointer<CommandRouter> target(&router);
    // Copied out of `actions`, which is only a reference: the caller may pass a temporary that is
    // gone by the time an entry is chosen.
    const std::function<void()> dismiss = actions.dismiss;
    const std::function<void()> openPreview = actions.openPreview;
    const bool text = item.kind == ClipItem::Kind::text;

    MenuAction::addEntry(menu, text ? "复制为纯文本" : "复制内容", text ? "doc.plaintext" : "doc.on.doc", [clips, item, dismiss] {
        // Only the copy depends on the writer still existing; the dismiss callback runs either
        // way.
        if (clips)
            clips->copy(item);
        call(dismiss);
    });
    CleanURLMenu{item, &router.clipboard(), dismiss}.addTo(menu);

    // This helper captures by reference, which holds only because it is called before populate()
    // returns. The callback it creates outlives that and so captures by value. `command` decides
    // whether the entry is enabled, while `format` and `preview` decide what it does, so a call
    // has to pass a matching pair: previewCurrentSVG, for example, goes with the svg format and
    // true.
    const auto exportEntry = [&](const char *title, const char *symbol, AppCommand command, ExportFormat format,
                                 bool preview) {
        MenuAction::addEntry(menu, title, symbol,
                 [target, item, format, preview] {
                     if (!target)
                         return;
                     if (preview)
                         target->previewClip(item, format);
                     else
                         target->exportClip(item, format);
                 },
                 router.isAvailable(command));
    };

    if (text) {
        MenuAction::addEntry(menu, "复制为表格", "tablecells", [clips, item, dismiss] {
            if (clips)
                clips->writeTableOf(item);
            call(dismiss);
        });
        MenuAction::addEntry(menu, "分词（大爆炸）…", "textformat.abc",
                 [target, item] {
                     if (target)
                         target->splitWords(item);
                 },
                 router.isAvailable(AppCommand::splitClipboardWords));
        exportEntry("导出为 Excel 文件…", "square.and.arrow.up", AppCommand::exportCurrentExcel, ExportFormat::excel, false);

        // Page images, one entry per image style; a submenu without styles stays disabled.
        QMenu *images = menu->addMenu(SymbolIcon::menuIcon(QStringLiteral("photo")),
                                      MenuAction::actionText(Localization::text("导出为图片")));
        images->menuAction()->setIconVisibleInMenu(true);
        const QList<ImageExportTarget::ImageStyle> styles = router.imageExportStyles();
        for (const ImageExportTarget::ImageStyle &style : styles) {
            // The id is copied into the callback because `style` refers into a list that ends with
            // this block.
            const QString id = style.id;
            MenuAction{style.name, QStringLiteral("photo"), std::nullopt, [target, item, id] {
                           if (target)
                               target->exportImage(item, id);
                       }}
                .addTo(images);
        }
        // All three conditions are sampled now: an image export that starts or ends while the menu
        // is open does not change the submenu's state.
        images->setEnabled(!styles.isEmpty() && router.isAvailable(AppCommand::exportCurrentImage)
                           && !router.isExportingImages());

        exportEntry("导出 HTML", "chevron.left.forwardslash.chevron.right", AppCommand::exportCurrentHTML,
                    ExportFormat::html, false);
        exportEntry("导出 SVG", "scribble.variable", AppCommand::exportCurrentSVG, ExportFormat::svg, false);
        exportEntry("导出 XMind 思维导图…", "brain", AppCommand::exportCurrentXMind, ExportFormat::xmind, false);
        exportEntry("预览 HTML", "eye", AppCommand::previewCurrentHTML, ExportFormat::html, true);
        exportEntry("预览 SVG", "eye", AppCommand::previewCurrentSVG, ExportFormat::svg, true);
        MenuAction::addEntry(menu, "复制为 Word 格式", "doc.richtext", [clips, item, dismiss] {
            if (clips)
                clips->convert(item);
            call(dismiss);
        });
        MenuAction::addEntry(menu, "预览与导出…", "doc.text.magnifyingglass", [openPreview] { call(openPreview); });
    }

    HistoryClipMenu::addImageTableEntry(menu, item, router);
    AIActionMenu::addTo(menu, item, router);

    if (text) {
        QAction *sticky = MenuAction::addEntry(menu, "钉为便签", "note.text",
                                   [target, item] {
                                       if (target)
                                           target->pinSticky(item);
                                   },
                                   router.isAvailable(AppCommand::pinStickyFromClipboard));
        // The shelf's own key for the hovered card; shown, not grabbed by the menu.
        sticky->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        // With the default window-wide context this action could compete for Ctrl+P with the
        // shelf's own key handling.
        sticky->setShortcutContext(Qt::WidgetShortcut);
        HistoryClipMenu::addNoteTakingEntries(menu, item, router);
    }
    HistoryClipMenu::addKeepingEntries(menu, item, store, place == Place::card ? "固定在晾衣架" : "固定内容");
}
