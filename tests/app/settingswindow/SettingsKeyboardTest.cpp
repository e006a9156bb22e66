// The settings window from the keyboard alone, light and dark: every page is reached
// from the toolbar's Tab stop with the arrows and from anywhere with Ctrl+Page Down and
// Ctrl+Tab, and every Tab stop of every page draws that it has the keyboard.
#include "ColourTestSupport.h"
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

#include <QAbstractButton>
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

// Escape and Ctrl+W close the window as its close button does; with the template editor
// open, Escape is the editor's first (it closes, or asks about its edits).
TEST(SettingsKeyboardTest, EscapeAndCtrlWCloseTheWindowAfterTheEditor)
{
    KeyboardFixture f(AppTheme::light);
    QMainWindow *window = f.controller->window();
    f.controller->selectPageByKeyboard(SettingsPage::exportPage);
    runEventLoopFor(20);
    auto *edit = f.controller->view()->page()->findChild<QAbstractButton *>(QStringLiteral("editTemplateButton"));
    ASSERT_NE(edit, nullptr);
    edit->click();
    runEventLoopFor(20);
    ASSERT_NE(f.controller->view()->editorCard(), nullptr);
    f.press(QKeyCombination(Qt::Key_Escape));
    EXPECT_TRUE(waitUntil([&] { return f.controller->view()->editorCard() == nullptr; }));
    EXPECT_TRUE(window->isVisible());
    f.press(QKeyCombination(Qt::Key_Escape));
    EXPECT_FALSE(window->isVisible());

    f.controller->showSettings();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    f.press(QKeyCombination(Qt::Key_Tab));
    f.press(Qt::ControlModifier | Qt::Key_W);
    EXPECT_FALSE(window->isVisible());
}

// Whether `stop`, if it is in the page, lies inside the part of the page the window shows.
bool inSight(SettingsView *view, QWidget *stop)
{
    QScrollArea *area = view->scrollArea();
    if (!area->widget()->isAncestorOf(stop))
        return true; // the toolbar
    const QRect place(stop->mapTo(area->viewport(), QPoint()), stop->size());
    // A list taller than the window shows from its top.
    if (place.height() > area->viewport()->height())
        return place.top() >= 0 && place.top() < area->viewport()->height() / 2;
    return area->viewport()->rect().contains(place);
}

// Each Tab stop of each page, drawn with the keyboard and without it: what changes is a
// ring that stands 3 : 1 against the window, long enough to be seen (a switch that is on,
// the theme and shelf-mode tiles and the window's first stop drew nothing; the "⋯" and
// "+" buttons and the clothesline tiles drew a ring of 1.3 to 1.9 : 1). And the stop is
// in sight, Tab and Shift+Tab alike: the page scrolls to it.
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
                const int ring = focusRingPixels(focused, plain, window->palette().color(QPalette::Window));
                // At least a line along the control's two short sides.
                EXPECT_GE(ring, std::max(12, 2 * std::min(stop->width(), stop->height())))
                    << describe(stop) << " draws no focus ring that shows";
                stop->setFocus(Qt::TabFocusReason);
                f.press(QKeyCombination(Qt::Key_Tab));
                stop = QApplication::focusWidget();
                runEventLoopFor(5);
                if (stop) {
                    EXPECT_TRUE(inSight(f.controller->view(), stop)) << describe(stop) << " is out of sight";
                }
            }
            // The overview only shows figures: its toolbar item is its one stop.
            EXPECT_EQ(seen.size() > 1, page != SettingsPage::overview) << seen.size() << " stops";
            EXPECT_EQ(QApplication::focusWidget(), start) << "Tab comes round to the toolbar";
            // Shift+Tab from the toolbar goes to the page's last stop, at its foot: in sight.
            f.press(QKeyCombination(Qt::ShiftModifier | Qt::Key_Backtab));
            runEventLoopFor(5);
            if (seen.size() > 1) {
                EXPECT_EQ(QApplication::focusWidget(), seen.last()) << describe(QApplication::focusWidget());
                EXPECT_TRUE(inSight(f.controller->view(), QApplication::focusWidget()))
                    << describe(QApplication::focusWidget()) << " is out of sight after Shift+Tab";
            }
        }
    }
}

} // namespace
