/*
 * Puts a menu bar on a window and keeps its Edit entries in step with the keyboard focus.
 * attachTo() builds the bar from a new model, lets followFocus() connect the Edit entries, then
 * places the bar in the window.
 */
#include "commands/MainMenu.h"

#include "commands/CommandRouter.h"
#include "commands/MainMenuModel.h"
#include "commands/MenuBuilder.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

void MainMenu::followFocus(QMenuBar *bar)
{
    for (QMenu *menu : bar->findChildren<QMenu *>()) {
        for (QAction *action : menu->actions()) {
            // Separators and submenu titles carry no command in their data, so they drop out here.
            if (!action->data().canConvert<AppCommand>())
                continue;
            const AppCommand command = action->data().value<AppCommand>();
            if (!CommandRouter::isEdit(command))
                continue;
            const auto update = [action, command] {
                action->setEnabled(CommandRouter::canEdit(QApplication::focusWidget(), command));
            };
            // With the action as context, the connection ends with it, so the captured pointer is
            // not used afterwards.
            QObject::connect(qApp, &QApplication::focusChanged, action, update);
            // focusChanged tells only of later changes, so the first state is set here.
            update();
        }
    }
}

QMenuBar *MainMenu::attachTo(QWidget *window, CommandRouter &router)
{
    if (!window)
        return nullptr;
    QMenuBar *bar = MenuBuilder::makeMenuBar(MainMenuModel::make(router), router, window);
    followFocus(bar);
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window)) {
        mainWindow->setMenuBar(bar);
        return bar;
    }
    QLayout *layout = window->layout();
    if (!layout) {
        layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->setMenuBar(bar);
    return bar;
}
