#pragma once

#include "platform/TaskbarPresence.h"

// The taskbar entry on X11: the EWMH skip-taskbar and skip-pager states. Nothing
// happens off X11, where every window counts as shown.
class X11TaskbarPresence final : public TaskbarPresence {
public:
    void setShown(QWidget *window, bool shown) override;
    bool isShown(QWidget *window) override;
};
