#pragma once

class QWidget;

// Floating panels (toasts, the shelf, notes): frameless tool windows that stay above
// ordinary windows and show on every virtual desktop. The window flags are plain Qt;
// what the window manager is asked for goes through the desktop's implementation
// (x11/X11FloatingPanel), and tests use fake/FakeFloatingPanel. Main thread only.
class FloatingPanel {
public:
    virtual ~FloatingPanel() = default;

    // Sets the window flags of a floating panel on `widget`. A panel that takes no
    // input never receives the keyboard focus and lets clicks through to what is below.
    static void configure(QWidget *widget, bool takesInput);

    // Asks the window manager to show the panel on all desktops. Call before the first
    // show.
    virtual void showOnAllDesktops(QWidget *widget) = 0;
    // Whether translucent windows are drawn translucent. Without a compositing manager
    // their transparent parts come out black, so panels cut their shape out instead.
    virtual bool translucencyAvailable() const = 0;
    // Asks the window manager to keep the shown top-level `window` stacked over the
    // `panel` for as long as the panel stays on screen, so that an always-on-top panel
    // cannot hide it. A null panel lets the window go again.
    virtual void keepOver(QWidget *window, const QWidget *panel) = 0;
};
