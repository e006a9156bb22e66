#pragma once

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class AppPreferences;
class CommandRouter;
class GlobalShortcuts;
class WindowPresenter;

// The program's permanent entry point: the tray icon with the status menu. The menu's
// content is built anew each time it opens, from either mouse button, so its titles
// show the current hot keys, templates, recent clips and recording state.
//
// The icon follows the showStatusItem preference. While it is shown the program is an
// accessory (its windows leave the taskbar once the last of them closes); without it,
// or where the desktop has no tray, the program is a regular one and stays reachable
// through its hot keys and by starting it again, which opens the history window.
class StatusItem final : public QObject {
    Q_OBJECT
public:
    StatusItem(CommandRouter &router, const GlobalShortcuts &shortcuts, AppPreferences &preferences,
               WindowPresenter &presenter, QObject *parent = nullptr);
    ~StatusItem() override;

    // Shows or removes the icon as the preference says now, and follows its changes
    // from then on (each one turn of the event loop later).
    void start();
    // Creates (or keeps) the icon and makes the program an accessory, unless one of the
    // windows that keep it regular is open; or removes the icon and makes it regular.
    void update(bool show);

    // Whether a window that keeps the program regular (history, settings) is visible.
    void setWindowsOpen(std::function<bool()> windowsOpen) { m_windowsOpen = std::move(windowsOpen); }
    // Whether the desktop has a tray; asks Qt unless replaced.
    void setTrayAvailable(std::function<bool()> trayAvailable) { m_trayAvailable = std::move(trayAvailable); }

    // The icon while it exists, else null.
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // The status menu (its content is rebuilt whenever it is about to show).
    QMenu *menu() const { return m_menu; }
    // Opens the status menu at a screen position, as a click on the icon does.
    void openMenu(const QPoint &position);

private:
    void rebuildMenu();

    CommandRouter &m_router;
    const GlobalShortcuts &m_shortcuts;
    AppPreferences &m_preferences;
    WindowPresenter &m_presenter;
    QPointer<QSystemTrayIcon> m_tray;
    QPointer<QMenu> m_menu;
    std::function<bool()> m_windowsOpen;
    std::function<bool()> m_trayAvailable;
    bool m_started = false;
};
