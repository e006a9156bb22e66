#pragma once

class QWidget;

// Whether a top-level window has an entry in the desktop's taskbar and pager (the EWMH
// skip-taskbar and skip-pager states). Works before and after the window is shown;
// nothing happens off X11.
class TaskbarPresence {
public:
    static void setShown(QWidget *window, bool shown);
    // What the window currently asks the window manager for (true off X11).
    static bool isShown(QWidget *window);
};
