/*
 * Builds the menu bar from the model and hangs it on the window: a QMainWindow takes it directly,
 * another widget through its layout.
 */
#include "MainMenu.h"

#include "MainMenuModel.h"
#include "MenuBuilder.h"

#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

QMenuBar *MainMenu::attachTo(QWidget *window, CommandRouter &router)
{
    if (!window)
        return nullptr;
    QMenuBar *bar = MenuBuilder::makeMenuBar(MainMenuModel::make(router), router, window);
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window)) {
        mainWindow->setMenuBar(bar);
        return bar;
    }
    QLayout *layout = window->layout();
    // The layout is what holds the bar here, so a widget without one gets one.
    if (!layout) {
        layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->setMenuBar(bar);
    return bar;
}
