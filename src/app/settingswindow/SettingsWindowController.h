#pragma once

#include "commands/SettingsPage.h"
#include "commands/SettingsTarget.h"

#include <QObject>
#include <QPointer>

#include <functional>

class CommandRouter;
class QAction;
class QActionGroup;
#include <QMainWindow>
class QToolBar;
class SettingsNavigation;
class SettingsView;
class WindowPresenter;
struct SettingsServices;

// The settings window: one titled window of 660 x 440 for the pages, not resizable,
// with a toolbar of the eleven pages (symbol over title, one of them checked) above
// them and the main menu at its top. Made once, at the first request, and kept for the
// run: closing only hides it, and it comes back on the page last chosen. While the
// content shows its modal editor, every toolbar item is disabled and no page can be
// chosen. The pages are reached from the keyboard too (SettingsPageKeys): the toolbar's
// current item is a Tab stop whose arrows change the page, and Ctrl+Page Down/Up and
// Ctrl+(Shift+)Tab change it from anywhere; a page chosen so leaves the keyboard on its
// toolbar item. The router's settings target. Main thread only.
class SettingsWindowController final : public QObject, public SettingsTarget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 660;
    static constexpr int contentHeight = 440;

    // All must outlive the controller.
    SettingsWindowController(SettingsServices &services, CommandRouter &router, WindowPresenter &presenter,
                             QObject *parent = nullptr);
    ~SettingsWindowController() override;

    // Runs before the window is presented: the delegate puts the shelf away here.
    std::function<void()> beforeShowing;

    // Presents the window on the page it shows.
    void showSettings() override;
    // Presents the window, then turns to `page` unless the editor is open.
    void showSettingsPage(SettingsPage page) override;
    // The toolbar's action: turns to `page`; nothing while the editor is open.
    void selectPage(SettingsPage page);
    // The same by a toolbar identifier (the page's raw value); other names do nothing.
    void selectPage(const QString &identifier);
    // A page asked for with the keys: chosen, with the keyboard on its toolbar item.
    void selectPageByKeyboard(SettingsPage page);

    QMainWindow *window() const { return m_window; }
    SettingsNavigation &navigation() const { return *m_navigation; }
    SettingsView *view() const { return m_view; }
    QToolBar *toolbar() const { return m_toolbar; }
    // The toolbar item of a page.
    QAction *action(SettingsPage page) const;

protected:
    // The toolbar items' arrows, Home and End; the window's close.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *makeWindow(SettingsServices &services, CommandRouter &router);
    void followModal(bool presented);
    // Shows `page` (selectPage once nothing holds the page shown).
    void turnTo(SettingsPage page);
    // Only the current page's toolbar item is a Tab stop.
    void followPage();

    WindowPresenter &m_presenter;
    SettingsNavigation *m_navigation = nullptr;
    QPointer<QMainWindow> m_window;
    SettingsView *m_view = nullptr;
    QToolBar *m_toolbar = nullptr;
    QActionGroup *m_actions = nullptr;
};
