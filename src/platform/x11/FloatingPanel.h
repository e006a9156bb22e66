#pragma once

class QWidget;

// Floating panels (toasts, the shelf, notes): frameless tool windows that stay above
// ordinary windows and show on every virtual desktop.
class FloatingPanel {
public:
    // Sets the window flags of a floating panel on `widget`. A panel that takes no
    // input never receives the keyboard focus and lets clicks through to what is below.
    static void configure(QWidget *widget, bool takesInput);
    // Asks the window manager to show the panel on all desktops (EWMH sticky state).
    // Call before the first show; nothing happens off X11.
    static void showOnAllDesktops(QWidget *widget);
    // Whether translucent windows are drawn translucent. Without a compositing manager
    // their transparent parts come out black, so panels cut their shape out instead.
    static bool translucencyAvailable();
    // Asks the window manager to keep the shown top-level `window` stacked over the
    // `panel` for as long as the panel stays on screen (ICCCM: the window becomes
    // transient for the panel), so that an always-on-top panel cannot hide it. A null
    // panel lets the window go again. Nothing happens off X11.
    static void keepOver(QWidget *window, const QWidget *panel);
};
