#pragma once

class CommandRouter;
class QMenuBar;
class QWidget;

// The main menu of the program's ordinary windows. A Linux program shows its menu at
// the top of its own windows (desktops with a global menu bar take it from there), so
// each regular window gets the same two menus, and their keys work while it is active.
class MainMenu {
public:
    // Adds the menu bar to `window`: as the menu bar of a QMainWindow, else at the top
    // of the window's layout. Gives the bar; null for a null window.
    static QMenuBar *attachTo(QWidget *window, CommandRouter &router);

private:
    // An Edit entry is enabled only while the focused widget can take it, so that its
    // keys stay with widgets that handle them themselves (a list's Ctrl+C).
    static void followFocus(QMenuBar *bar);
};
