/*
 * Builds the AI entries of a clip's menu in two stages: three fixed actions from a table, then a
 * submenu made from the user's enabled prompt templates. Each entry captures its own copy of the
 * clip and a guarded pointer to the router, so it still works on that clip when triggered after
 * this call has returned.
 */
#include "clipmenu/AIActionMenu.h"

#include "appearance/SymbolIcon.h"
#include "commands/CommandRouter.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "views/MenuAction.h"

#include <QMenu>
#include <QPointer>

void AIActionMenu::addTo(QMenu *menu, const ClipItem &item, CommandRouter &router)
{
    // Missing text is treated as empty, and text of nothing but whitespace is refused as well.
    if (item.kind != ClipItem::Kind::text || item.text.value_or(QString()).trimmed().isEmpty())
        return;
    // This one command's availability stands for the whole block, custom prompts included.
    const bool available = router.isAvailable(AppCommand::aiSummarize);
    // Becomes null when the router is destroyed, so an entry triggered after that does nothing.
    QPointer<CommandRouter> target(&router);
    menu->addSeparator();
    const struct {
        const char *title;
        const char *symbol;
        AIAction action;
    } actions[] = {
        {QT_TRANSLATE_NOOP("Vastel", "AI 总结"), "sparkles", AIAction::summarize},
        {QT_TRANSLATE_NOOP("Vastel", "AI 翻译"), "globe", AIAction::translate},
        {QT_TRANSLATE_NOOP("Vastel", "AI 润色"), "wand.and.sparkles", AIAction::polish},
    };
    for (const auto &entry : actions) {
        const AIAction action = entry.action;
        QAction *added = MenuAction{Localization::text(entry.title), QString::fromLatin1(entry.symbol), std::nullopt,
                                    [target, item, action] {
                                        if (target)
                                            target->runAIAction(item, action);
                                    }}
                             .addTo(menu);
        added->setEnabled(available);
    }
    const QList<PromptTemplate> templates = router.preferences().enabledPromptTemplates();
    if (templates.isEmpty())
        return;
    QMenu *prompts = menu->addMenu(SymbolIcon::menuIcon(QStringLiteral("text.badge.checkmark")),
                                   MenuAction::actionText(Localization::text(QT_TRANSLATE_NOOP("Vastel", "自定义提示词"))));
    // Set on the action itself, which overrides an application or style default that hides menu
    // icons.
    prompts->menuAction()->setIconVisibleInMenu(true);
    prompts->setEnabled(available);
    for (const PromptTemplate &prompt : templates) {
        // Only the id goes into the entry; the router gets that, not the template, when the entry
        // is chosen.
        const QString id = prompt.id;
        // Template titles are the user's own: shown as stored.
        MenuAction{prompt.title, prompt.icon, std::nullopt, [target, item, id] {
                       if (target)
                           target->runAIPrompt(item, id);
                   }}
            .addTo(prompts);
    }
}
