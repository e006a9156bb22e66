/*
 * Describes the main menu as plain data, without creating a widget. make() nests command entries
 * in two submenu entries, and entry() asks the router about each command once, so a list already
 * made does not follow components connected later.
 */
#include "commands/MainMenuModel.h"

#include "commands/CommandRouter.h"
#include "settings/Localization.h"

namespace {

MenuEntry entry(const char *titleKey, AppCommand command, const char *keys, const CommandRouter &router)
{
    MenuEntry result;
    result.title = Localization::text(titleKey);
    result.command = command;
    // PortableText reads "Ctrl+Q" the same way in every interface language. An empty string, as
    // About passes, gives an empty sequence, for which MenuBuilder sets no shortcut.
    result.keys = QKeySequence(QString::fromLatin1(keys), QKeySequence::PortableText);
    result.enabled = router.isAvailable(command);
    return result;
}

// Takes the title as it will be shown, while entry() looks its key up itself; so the caller
// translates "编辑" first and passes "Vastel" as it is.
MenuEntry menu(const QString &title, QList<MenuEntry> children)
{
    MenuEntry result;
    result.kind = MenuEntry::Kind::submenu;
    result.title = title;
    result.children = std::move(children);
    return result;
}

} // namespace

QList<MenuEntry> MainMenuModel::make(const CommandRouter &router)
{
    // Inside its own windows the program uses Ctrl where the command key is meant.
    const MenuEntry application = menu(QStringLiteral("Vastel"), {
        entry(QT_TRANSLATE_NOOP("Vastel", "关于Vastel"), AppCommand::about, "", router),
        entry(QT_TRANSLATE_NOOP("Vastel", "设置…"), AppCommand::settings, "Ctrl+,", router),
        MenuEntry::separator(),
        entry(QT_TRANSLATE_NOOP("Vastel", "退出Vastel"), AppCommand::quit, "Ctrl+Q", router),
    });
    const MenuEntry edit = menu(Localization::text(QT_TRANSLATE_NOOP("Vastel", "编辑")), {
        entry(QT_TRANSLATE_NOOP("Vastel", "撤销"), AppCommand::undo, "Ctrl+Z", router),
        entry(QT_TRANSLATE_NOOP("Vastel", "剪切"), AppCommand::cut, "Ctrl+X", router),
        entry(QT_TRANSLATE_NOOP("Vastel", "复制"), AppCommand::copy, "Ctrl+C", router),
        entry(QT_TRANSLATE_NOOP("Vastel", "粘贴"), AppCommand::paste, "Ctrl+V", router),
        entry(QT_TRANSLATE_NOOP("Vastel", "全选"), AppCommand::selectAll, "Ctrl+A", router),
    });
    return {application, edit};
}
