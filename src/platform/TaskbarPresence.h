#pragma once

class QWidget;

// Whether a top-level window has an entry in the desktop's taskbar and pager. Works
// before and after the window is shown. The desktop's implementation is
// x11/X11TaskbarPresence; tests use fake/FakeTaskbarPresence. Main thread only.
class TaskbarPresence {
public:
    virtual ~TaskbarPresence() = default;

    virtual void setShown(QWidget *window, bool shown) = 0;
    // What the window currently asks the window manager for.
    virtual bool isShown(QWidget *window) = 0;
};
