// The settings window from the keyboard alone, light and dark: every page is reached
// from the toolbar's Tab stop with the arrows and from anywhere with Ctrl+Page Down and
// Ctrl+Tab, and every Tab stop of every page draws that it has the keyboard.
#include "SettingsTestSupport.h"

#include "appearance/AppAppearance.h"
#include "appearance/SystemColor.h"
#include "desktop/WindowPresenter.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/FakeTaskbarPresence.h"
#include "settings/Localization.h"
#include "settingswindow/SettingsNavigation.h"
#include "settingswindow/SettingsView.h"
#include "settingswindow/SettingsWindowController.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

struct KeyboardFixture : SettingsFixture {
    FakeDesktopAppearance desktop;
    AppAppearance appearance{preferences, desktop};
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    std::unique_ptr<SettingsWindowController> controller;

    explicit KeyboardFixture(AppTheme theme)
    {
        preferences.setTheme(theme);
        appearance.start();
        controller = std::make_unique<SettingsWindowController>(services, router, presenter);
        controller->showSettings();
        QMainWindow *window = controller->window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        runEventLoopFor(20);
    }
    ~KeyboardFixture()
    {
        controller.reset();
        QApplication::setPalette(QPalette());
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    QWidget *toolbarItem(SettingsPage page) const
    {
        return controller->toolbar()->widgetForAction(controller->action(page));
    }
    // A key as the desktop gives it: to the control that has the keyboard.
    void press(QKeyCombination key)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : controller->window();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        runEventLoopFor(5);
    }
};

const AppTheme themes[] = {AppTheme::light, AppTheme::dark};

const char *named(AppTheme theme)
{
    return theme == AppTheme::dark ? "dark" : "light";
}

std::string describe(const QWidget *widget)
{
    if (!widget)
        return "nothing";
    const QString text = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
        + widget->objectName() + QLatin1Char(' ') + widget->accessibleName();
    return text.toStdString();
}

TEST(SettingsKeyboardTest, EveryPageIsReachedFromTheToolbarsTabStopAndWithCtrlPageDown)
{
    for (AppTheme theme : themes) {
        SCOPED_TRACE(named(theme));
        KeyboardFixture f(theme);
        // The window opens with the keyboard on its first Tab stop, the toolbar's current
        // item, and says so (see the next test for how it is drawn).
        EXPECT_EQ(QApplication::focusWidget(), f.toolbarItem(SettingsPage::overview))
            << describe(QApplication::focusWidget());
        EXPECT_TRUE(f.controller->window()->testAttribute(Qt::WA_KeyboardFocusChange));
        // Right walks the toolbar, each step shows its page and keeps the keyboard there.
        for (SettingsPage page : SettingsPages::all().mid(1)) {
            f.press(QKeyCombination(Qt::Key_Right));
            EXPECT_EQ(f.controller->navigation().page(), page);
            EXPECT_EQ(f.controller->window()->windowTitle(), SettingsPages::title(page));
            EXPECT_TRUE(f.controller->action(page)->isChecked());
            EXPECT_EQ(QApplication::focusWidget(), f.toolbarItem(page)) << describe(QApplication::focusWidget());
        }
        f.press(QKeyCombination(Qt::Key_Home));
        EXPECT_EQ(f.controller->navigation().page(), SettingsPage::overview);
        // Tab leaves the toolbar for the page; Ctrl+Page Down and Ctrl+Tab then go on from
        // inside it, round to the first page.
        f.press(QKeyCombination(Qt::Key_Right));
        f.press(QKeyCombination(Qt::Key_Tab));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(f.controller->view()->page()->isAncestorOf(QApplication::focusWidget()))
            << describe(QApplication::focusWidget());
        QList<SettingsPage> visited;
        for (int i = 0; i < 11; ++i) {
            f.press(i % 2 ? Qt::ControlModifier | Qt::Key_Tab : Qt::ControlModifier | Qt::Key_PageDown);
            visited.append(f.controller->navigation().page());
            EXPECT_EQ(QApplication::focusWidget(), f.toolbarItem(visited.last()));
        }
        QList<SettingsPage> expected = SettingsPages::all().mid(2);
        expected << SettingsPage::overview << SettingsPage::general;
        EXPECT_EQ(visited, expected);
        f.press(Qt::ControlModifier | Qt::Key_PageUp);
        EXPECT_EQ(f.controller->navigation().page(), SettingsPage::overview);
        // A click leaves no page item with the keyboard: only the current item is a stop.
        for (SettingsPage page : SettingsPages::all())
            EXPECT_EQ(f.toolbarItem(page)->focusPolicy() == Qt::NoFocus, page != SettingsPage::overview);
    }
}

// Each Tab stop of each page, drawn with the keyboard and without it: the two pictures of
// its place differ, so the user sees where the keyboard is (a switch that is on, the
// theme and shelf-mode tiles and the window's first stop used to draw nothing).
TEST(SettingsKeyboardTest, EveryTabStopOfEveryPageShowsThatItHasTheKeyboard)
{
    for (AppTheme theme : themes) {
        SCOPED_TRACE(named(theme));
        KeyboardFixture f(theme);
        QMainWindow *window = f.controller->window();
        for (SettingsPage page : SettingsPages::all()) {
            SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
            f.controller->selectPageByKeyboard(page);
            runEventLoopFor(20);
            QWidget *start = QApplication::focusWidget();
            ASSERT_EQ(start, f.toolbarItem(page));
            QList<QWidget *> seen;
            for (QWidget *stop = start; stop && !seen.contains(stop) && seen.size() < 200;) {
                seen.append(stop);
                const QRect place = QRect(stop->mapTo(window, QPoint()), stop->size()).adjusted(-4, -4, 4, 4)
                                        .intersected(window->rect());
                runEventLoopFor(5);
                const QImage focused = window->grab(place).toImage();
                stop->clearFocus();
                runEventLoopFor(5);
                const QImage plain = window->grab(place).toImage();
                int differing = 0;
                for (int y = 0; y < focused.height(); ++y) {
                    for (int x = 0; x < focused.width(); ++x) {
                        const QColor a = focused.pixelColor(x, y), b = plain.pixelColor(x, y);
                        differing += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60;
                    }
                }
                EXPECT_GE(differing, 12) << describe(stop) << " draws no focus";
                stop->setFocus(Qt::TabFocusReason);
                f.press(QKeyCombination(Qt::Key_Tab));
                stop = QApplication::focusWidget();
            }
            // The overview only shows figures: its toolbar item is its one stop.
            EXPECT_EQ(seen.size() > 1, page != SettingsPage::overview) << seen.size() << " stops";
            EXPECT_EQ(QApplication::focusWidget(), start) << "Tab comes round to the toolbar";
        }
    }
}

} // namespace
