/*
 * Turns the present state of the router, the shortcut registrar, the preferences and the clip
 * store into a list of plain menu entries, without creating a widget. make() puts the whole menu
 * together; the helpers above it fill in single entries, and recentClips() builds the children of
 * one submenu with titles cut by shortTitle(). An entry carries a command and, for a prompt or a
 * clip, a string argument saying which one is meant. Nothing is kept between calls, so titles,
 * checks and availability are a snapshot, and a later change shows only in a newly made list.
 */
#include "shell/StatusMenuModel.h"

#include "appearance/ClipTypeStyle.h"
#include "commands/CommandRouter.h"
#include "settings/Localization.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "support/TextCut.h"
#include "support/UuidText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// The base of the other command helpers. The title must already be translated, or be the user's
// own text, because it is used as it stands; availability is asked here, once, and does not follow
// later changes.
MenuEntry command(const QString &title, AppCommand command, const char *symbol, const CommandRouter &router)
{
    MenuEntry entry;
    entry.title = title;
    entry.command = command;
    entry.symbol = QString::fromLatin1(symbol);
    entry.enabled = router.isAvailable(command);
    return entry;
}

MenuEntry command(const char *titleKey, AppCommand cmd, const char *symbol, const CommandRouter &router)
{
    // The translated title is a QString, so this call picks the overload above and not this
    // function again.
    return command(Localization::text(titleKey), cmd, symbol, router);
}

// A title made from a template holding "%@" and the slot's current hot key.
MenuEntry hotKeyCommand(const char *titleKey, ShortcutSlot slot, AppCommand cmd, const char *symbol,
                        const CommandRouter &router, const GlobalShortcuts &shortcuts)
{
    return command(Localization::format(titleKey, shortcuts.shortcut(slot).display()), cmd, symbol, router);
}

// A submenu has no command of its own to ask the router about, so the caller decides whether it is
// enabled.
MenuEntry submenu(const char *titleKey, const char *symbol, QList<MenuEntry> children, bool enabled = true)
{
    MenuEntry entry;
    entry.kind = MenuEntry::Kind::submenu;
    entry.title = Localization::text(titleKey);
    entry.symbol = QString::fromLatin1(symbol);
    entry.children = std::move(children);
    entry.enabled = enabled;
    return entry;
}

// Every entry runs the same command and differs only in its argument, so the caller asks for
// availability once and passes the answer in.
QList<MenuEntry> promptTemplates(const QList<PromptTemplate> &templates, bool available)
{
    QList<MenuEntry> entries;
    for (const PromptTemplate &promptTemplate : templates) {
        MenuEntry entry;
        // The user's own title, never translated.
        entry.title = promptTemplate.title;
        // A template without a shortcut shows its bare title, with no trailing spaces.
        if (promptTemplate.shortcut)
            entry.title += QStringLiteral("   ") + promptTemplate.shortcut->display();
        entry.command = AppCommand::runPrompt;
        // The id and not the title identifies the template, so two templates with equal titles
        // still run their own prompts.
        entry.argument = promptTemplate.id;
        entry.symbol = promptTemplate.icon;
        entry.enabled = available;
        entries.append(entry);
    }
    return entries;
}

} // namespace

// The order of the append calls is the order of the menu. Four separators divide it into heading,
// clipboard actions, shelf and history, program state and settings, and quit.
QList<MenuEntry> StatusMenuModel::make(const CommandRouter &router, const GlobalShortcuts &shortcuts)
{
    const AppPreferences &preferences = router.preferences();
    // Both lambdas only bind the router and the shortcuts, so that each line below names just what
    // differs. They capture by reference and must not be kept beyond this call.
    const auto hotKey = [&](const char *key, ShortcutSlot slot, AppCommand cmd, const char *symbol) {
        return hotKeyCommand(key, slot, cmd, symbol, router, shortcuts);
    };
    const auto plain = [&](const char *key, AppCommand cmd, const char *symbol) {
        return command(key, cmd, symbol, router);
    };

    QList<MenuEntry> menu;
    MenuEntry heading;
    heading.kind = MenuEntry::Kind::label;
    // QT_TRANSLATE_NOOP only marks the literal for the translation tools and yields it unchanged;
    // the lookup happens at run time in Localization.
    heading.title = Localization::text(QT_TRANSLATE_NOOP("Vastel", "Vastel · 剪贴板"));
    heading.enabled = false;
    menu.append(heading);
    menu.append(MenuEntry::separator());

    // Texts given to hotKey() need their "%@", in translations too, since the key's label is put
    // there. Texts given to plain() have none.
    menu.append(hotKey(QT_TRANSLATE_NOOP("Vastel", "转换为 Word   %@"), ShortcutSlot::convert, AppCommand::convert,
                       "doc.richtext"));
    menu.append(hotKey(QT_TRANSLATE_NOOP("Vastel", "转为无格式文本   %@"), ShortcutSlot::plain, AppCommand::plainText,
                       "text.alignleft"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "清理剪贴板中的 URL"), AppCommand::cleanClipboardURL, "link.badge.plus"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "分词（大爆炸）…"), AppCommand::splitClipboardWords, "textformat.abc"));
    menu.append(hotKey(QT_TRANSLATE_NOOP("Vastel", "AI 总结   %@"), ShortcutSlot::aiSummarize, AppCommand::aiSummarize,
                       "sparkles"));
    menu.append(hotKey(QT_TRANSLATE_NOOP("Vastel", "AI 翻译   %@"), ShortcutSlot::aiTranslate, AppCommand::aiTranslate,
                       "globe"));
    menu.append(hotKey(QT_TRANSLATE_NOOP("Vastel", "AI 润色   %@"), ShortcutSlot::aiPolish, AppCommand::aiPolish,
                       "wand.and.sparkles"));
    // With no enabled template the submenu is left out entirely instead of opening empty.
    // Otherwise one answer from the router serves both the submenu and its children.
    const QList<PromptTemplate> templates = preferences.enabledPromptTemplates();
    if (!templates.isEmpty()) {
        const bool available = router.isAvailable(AppCommand::runPrompt);
        menu.append(submenu(QT_TRANSLATE_NOOP("Vastel", "自定义提示词"), "text.badge.checkmark",
                            promptTemplates(templates, available), available));
    }
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "导出当前内容为 Word…"), AppCommand::exportCurrentWord,
                      "square.and.arrow.up"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "导出当前内容为 PDF…"), AppCommand::exportCurrentPDF, "doc.text"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "导出当前内容为 Excel…"), AppCommand::exportCurrentExcel, "tablecells"));
    menu.append(hotKey(QT_TRANSLATE_NOOP("Vastel", "图片表格转 Excel   %@"), ShortcutSlot::imageTable,
                       AppCommand::recognizeImageTable, "text.viewfinder"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "导出当前内容为 HTML…"), AppCommand::exportCurrentHTML,
                      "chevron.left.forwardslash.chevron.right"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "导出当前内容为 SVG…"), AppCommand::exportCurrentSVG, "scribble.variable"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "导出当前内容为 XMind…"), AppCommand::exportCurrentXMind, "brain"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "导出当前内容为图片…"), AppCommand::exportCurrentImage, "photo"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "钉为便签"), AppCommand::pinStickyFromClipboard, "note.text"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "保存到 Obsidian"), AppCommand::saveToObsidian, "book"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "预览当前内容为 HTML"), AppCommand::previewCurrentHTML, "eye"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "预览当前内容为 SVG"), AppCommand::previewCurrentSVG, "eye"));
    menu.append(MenuEntry::separator());

    menu.append(hotKey(QT_TRANSLATE_NOOP("Vastel", "显示晾衣架   %@"), ShortcutSlot::shelf, AppCommand::toggleShelf, "pin"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "历史记录与导出…"), AppCommand::history, "clock"));
    const QList<MenuEntry> recent = recentClips(router.store().items());
    if (!recent.isEmpty())
        menu.append(submenu(QT_TRANSLATE_NOOP("Vastel", "最近记录"), "", recent));
    menu.append(MenuEntry::separator());

    const bool recording = preferences.recording();
    // The title says what a click will do, not what is going on: while recording it offers to
    // stop. Each alternative is marked on its own because the translation tools collect literals,
    // not expressions.
    MenuEntry recordingEntry = plain(recording ? QT_TRANSLATE_NOOP("Vastel", "停止剪贴板监控")
                                               : QT_TRANSLATE_NOOP("Vastel", "启动剪贴板监控"),
                                     AppCommand::toggleRecording, "record.circle");
    // The check mark carries the state itself, next to a title that names the opposite action.
    recordingEntry.checked = recording;
    menu.append(recordingEntry);
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "设置…"), AppCommand::settings, "gearshape"));
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "关于Vastel"), AppCommand::about, "info.circle"));
    menu.append(MenuEntry::separator());
    menu.append(plain(QT_TRANSLATE_NOOP("Vastel", "退出Vastel"), AppCommand::quit, ""));
    return menu;
}

QList<MenuEntry> StatusMenuModel::recentClips(const QList<ClipItem> &items)
{
    // Sorting happens on a copy, so the caller's order is untouched. The sort is stable: clips
    // created at the same moment keep the order they had in the list.
    QList<ClipItem> newest = items;
    std::stable_sort(newest.begin(), newest.end(),
                     [](const ClipItem &a, const ClipItem &b) { return a.createdAt > b.createdAt; });
    QList<MenuEntry> entries;
    // first() must not be asked for more than there is: 3 clips give min(3, 5) = 3 entries, 12
    // give 5, and an empty list gives none.
    for (const ClipItem &item : newest.first(qMin(newest.size(), qsizetype(recentCount)))) {
        MenuEntry entry;
        entry.title = shortTitle(item.title());
        entry.command = AppCommand::copyRecent;
        // Only the id travels with the entry, as text, not the clip's content.
        entry.argument = UuidText::toString(item.id);
        entry.symbol = symbol(item);
        entries.append(entry);
    }
    return entries;
}

QString StatusMenuModel::shortTitle(const QString &title)
{
    // Counted in user-perceived characters, so an emoji or a letter with its marks is
    // one character and never cut apart.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    qsizetype cut = 0;
    // At the top of each round the finder stands after `count` characters, so `cut` is noted after
    // 21. A title of 22 finds no further boundary at count 22 and is returned whole; one of 23
    // completes the loop and is cut to 21 plus the ellipsis. An empty title returns in the first
    // round, and a very long one is scanned no further than its 23rd character.
    for (int count = 0; count <= recentTitleLength; ++count) {
        if (count == recentTitleLength - 1)
            cut = finder.position();
        if (finder.toNextBoundary() < 0)
            return title;
    }
    // `cut` is a position in UTF-16 units, which is what first() expects, and may be larger than
    // 21 when characters take several units.
    return TextCut::ellipsized(QStringView(title).first(cut));
}

QString StatusMenuModel::symbol(const ClipItem &item)
{
    return ClipTypeStyle::symbol(ClipTypeStyle::of(item));
}
