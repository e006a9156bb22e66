/*
 * Offers link cleaning as a menu entry or a button, both governed by isShown(). The cleaned text
 * is computed for the tooltip while the face is built and once more in run(), which hands it to
 * the clipboard writer.
 */
#include "clipmenu/CleanURLMenu.h"

#include "appearance/SymbolIcon.h"
#include "clips/URLCleaner.h"
#include "settings/Localization.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "views/MenuAction.h"
#include "views/ToolTipText.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace {
const char *const symbol = "link.badge.plus";
}

bool CleanURLMenu::isShown() const
{
    return URLCleaner::needsCleaning(item.text);
}

std::optional<QString> CleanURLMenu::cleanedText() const
{
    return URLCleaner::cleanedText(item.text);
}

QString CleanURLMenu::title()
{
    return Localization::text("清理 URL");
}

QString CleanURLMenu::toolTip(const QString &cleaned)
{
    return Localization::format("清理后：%@", ToolTipText::of(cleaned));
}

void CleanURLMenu::run() const
{
    // Without a writer nothing happens at all, and `dismiss` isn't run either.
    if (!clipboard)
        return;
    if (const std::optional<QString> cleaned = cleanedText())
        clipboard->writeCleanedURL(*cleaned, item.source);
    else
        clipboard->store().post(Localization::text("这段内容里没有找到链接"), true);
    // Reached after a write and after the notice that no link was found alike.
    if (dismiss)
        dismiss();
}

QAction *CleanURLMenu::addTo(QMenu *menu) const
{
    if (!isShown())
        return nullptr;
    // The action keeps a copy because this object may be a temporary. The copy still holds a plain
    // pointer to the writer, which must outlive the menu.
    const CleanURLMenu entry = *this;
    MenuAction action{title(), QString::fromLatin1(symbol), std::nullopt, [entry] { entry.run(); }};
    QAction *added = action.addTo(menu);
    added->setToolTip(toolTip(cleanedText().value_or(QString())));
    added->setObjectName(QStringLiteral("cleanURL"));
    // QMenu hides its actions' tooltips by default; this turns them on for the whole menu.
    menu->setToolTipsVisible(true);
    return added;
}

void CleanURLMenu::configure(QAbstractButton *button) const
{
    const bool shown = isShown();
    // Visibility is set on every call, so a button reused for another clip reappears when needed.
    button->setVisible(shown);
    if (!shown)
        return;
    button->setText(MenuAction::actionText(title()));
    button->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol)));
    button->setToolTip(toolTip(cleanedText().value_or(QString())));
    button->setAccessibleName(Localization::text("清理 URL 并复制"));
}
