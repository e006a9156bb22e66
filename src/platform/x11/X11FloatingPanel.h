#pragma once

#include "platform/FloatingPanel.h"

// Floating panels on X11: the EWMH sticky state, the compositing manager's selection
// and the ICCCM transient-for hint. Nothing is asked off X11.
class X11FloatingPanel final : public FloatingPanel {
public:
    // Through the EWMH _NET_WM_DESKTOP and _NET_WM_STATE_STICKY properties.
    void showOnAllDesktops(QWidget *widget) override;
    // Off X11: true except on the offscreen platform.
    bool translucencyAvailable() const override;
    // The window becomes transient for the panel (ICCCM).
    void keepOver(QWidget *window, const QWidget *panel) override;
};
