/*
 * Checks the application's menus at two levels: the entries MainMenuModel::make builds from a
 * router, and the menu bar MainMenu::attachTo puts into a real window. Choosing an entry or
 * pressing its keys goes through the router, and the fixture records what arrives in its call list
 * and counters. Key tests depend on focus, so they show the window, make it active and focus a
 * widget before pressing. Components must be connected before settings or about can be used.
 */
#include "CommandTestSupport.h"
#include "commands/MainMenu.h"
#include "commands/MainMenuModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Qt's own route for a key press through the shortcut map (what QTest uses): the
// focused widget may claim the keys first, otherwise a matching shortcut runs.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace {

// Presses the keys in the focused widget of the active window, as the desktop would.
void press(int key, Qt::KeyboardModifiers modifiers, const QString &text = QString())
{
    // A fatal assertion leaves only this helper, so a calling test goes on with its next line even
    // when nothing had focus.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    // True means a shortcut used the keys. Sending the key press as well would let one press act
    // twice. False covers both a widget claiming the keys and no shortcut matching; either way the
    // widget must get the press itself.
    if (qt_sendShortcutOverrideEvent(focus, 0, key, modifiers, text, false, 1))
        return;
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(focus, &event);
}

// Looks one level below the bar, so the titles of the menus themselves are not found. The first
// match wins; nullptr means no entry has that title.
QAction *actionTitled(QMenuBar *bar, const QString &title)
{
    for (QAction *top : bar->actions()) {
        for (QAction *action : top->menu()->actions()) {
            if (action->text() == title)
                return action;
        }
    }
    return nullptr;
}

class MainMenuTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the recorded calls start afresh and
    // can be compared with absolute values.
    RouterFixture f;
};

TEST_F(MainMenuTest, ApplicationAndEditMenusWithTheirKeys)
{
    struct Case { QString title; AppCommand command; QString keys; bool enabledWithoutComponents; };
    const QList<QList<Case>> expected = {
        {
            {QStringLiteral("关于Vastel"), AppCommand::about, QString(), false},
            {QStringLiteral("设置…"), AppCommand::settings, QStringLiteral("Ctrl+,"), false},
            {QStringLiteral("—"), AppCommand::quit, QString(), true},
            {QStringLiteral("退出Vastel"), AppCommand::quit, QStringLiteral("Ctrl+Q"), true},
        },
        {
            {QStringLiteral("撤销"), AppCommand::undo, QStringLiteral("Ctrl+Z"), true},
            {QStringLiteral("剪切"), AppCommand::cut, QStringLiteral("Ctrl+X"), true},
            {QStringLiteral("复制"), AppCommand::copy, QStringLiteral("Ctrl+C"), true},
            {QStringLiteral("粘贴"), AppCommand::paste, QStringLiteral("Ctrl+V"), true},
            {QStringLiteral("全选"), AppCommand::selectAll, QStringLiteral("Ctrl+A"), true},
        },
    };
    // The unconnected pass has to come first, as both passes share one router. The model is made
    // again after connecting, because the entries hold their enabled state as plain values.
    for (const bool connected : {false, true}) {
        if (connected)
            f.connectAll();
        const QList<MenuEntry> menus = MainMenuModel::make(f.router);
        ASSERT_EQ(menus.size(), 2);
        EXPECT_EQ(menus[0].title, QStringLiteral("Vastel"));
        EXPECT_EQ(menus[1].title, QStringLiteral("编辑"));
        for (qsizetype m = 0; m < menus.size(); ++m) {
            // Must be fatal: the loop below indexes the children by the expected row.
            ASSERT_EQ(menus[m].children.size(), expected[m].size());
            for (qsizetype i = 0; i < expected[m].size(); ++i) {
                const MenuEntry &entry = menus[m].children[i];
                const Case &c = expected[m][i];
                // The dash row only marks a separator; its command, keys and enabled values are
                // not compared.
                if (c.title == QStringLiteral("—")) {
                    EXPECT_EQ(entry.kind, MenuEntry::Kind::separator);
                    continue;
                }
                EXPECT_EQ(entry.title, c.title);
                EXPECT_EQ(entry.command, c.command) << c.title.toStdString();
                EXPECT_EQ(entry.keys.toString(QKeySequence::PortableText), c.keys) << c.title.toStdString();
                // Settings is expected disabled in the first pass (false || false) and enabled in
                // the second (true || false); undo is enabled in both.
                EXPECT_EQ(entry.enabled, connected || c.enabledWithoutComponents) << c.title.toStdString();
            }
        }
    }
}

TEST_F(MainMenuTest, AttachesToMainWindowsAndPlainWindows)
{
    f.connectAll();
    QMainWindow mainWindow;
    QMenuBar *bar = MainMenu::attachTo(&mainWindow, f.router);
    ASSERT_TRUE(bar);
    EXPECT_EQ(mainWindow.menuBar(), bar);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("Vastel"));
    EXPECT_EQ(bar->actions()[1]->text(), QStringLiteral("编辑"));
    actionTitled(bar, QStringLiteral("设置…"))->trigger();
    actionTitled(bar, QStringLiteral("关于Vastel"))->trigger();
    // About is counted apart in aboutCalls, so the list holds settings alone although two entries
    // were triggered.
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("settings")});
    EXPECT_EQ(f.aboutCalls, 1);

    QWidget withLayout;
    auto *layout = new QVBoxLayout(&withLayout);
    layout->addWidget(new QLineEdit);
    QMenuBar *second = MainMenu::attachTo(&withLayout, f.router);
    EXPECT_EQ(withLayout.layout()->menuBar(), second);

    // With no layout to hold the bar, attachTo has to give the window one.
    QWidget bare;
    QMenuBar *third = MainMenu::attachTo(&bare, f.router);
    ASSERT_TRUE(bare.layout());
    EXPECT_EQ(bare.layout()->menuBar(), third);
    EXPECT_EQ(MainMenu::attachTo(nullptr, f.router), nullptr);
}

TEST_F(MainMenuTest, KeysWorkInTheActiveWindowAndTextFieldsKeepTheirOwn)
{
    f.connectAll();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(QStringLiteral("abc"));
    layout->addWidget(field);
    MainMenu::attachTo(&window, f.router);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    press(Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(","));
    EXPECT_EQ(f.targets.calls, QStringList{QStringLiteral("settings")});

    // The field handles its own editing keys; the Edit menu serves the same keys.
    press(Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));
    // Cuts the selection Ctrl+A has just made, and Ctrl+Z then brings it back: "abc", empty,
    // "abc". The order of the three presses matters.
    press(Qt::Key_X, Qt::ControlModifier, QStringLiteral("x"));
    EXPECT_TRUE(field->text().isEmpty());
    press(Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));

    press(Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
    EXPECT_EQ(f.quitCalls, 1);
}

TEST_F(MainMenuTest, EditEntriesServeOnlyWidgetsThatTakeThem)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(QStringLiteral("text"));
    auto *list = new QListWidget;
    list->addItem(QStringLiteral("row"));
    list->setCurrentRow(0);
    layout->addWidget(field);
    layout->addWidget(list);
    QMenuBar *bar = MainMenu::attachTo(&window, f.router);
    window.show();
    QApplication::setActiveWindow(&window);
    // The actions are fetched once and asked again after focus moves, so the menu has to update
    // these same objects.
    QAction *copy = actionTitled(bar, QStringLiteral("复制"));
    QAction *quit = actionTitled(bar, QStringLiteral("退出Vastel"));

    field->setFocus();
    EXPECT_TRUE(copy->isEnabled());
    // A list copies its own row with Ctrl+C; the Edit entry stays out of its way.
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_TRUE(quit->isEnabled());
    // Emptied first, so that "row" can only come from the press below.
    QGuiApplication::clipboard()->clear();
    // A disabled action's shortcut does not match, so press() goes on to deliver the key to the
    // list, which copies its current row.
    press(Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("row"));
}

} // namespace
