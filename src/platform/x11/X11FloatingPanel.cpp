#include "platform/x11/X11FloatingPanel.h"

#include "platform/x11/X11Support.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>

void X11FloatingPanel::showOnAllDesktops(QWidget *widget)
{
    xcb_connection_t *connection = X11Support::connection();
    if (!connection)
        return;
    const xcb_window_t window = xcb_window_t(widget->winId());
    // Before mapping, a client sets these properties itself (EWMH _NET_WM_DESKTOP and
    // _NET_WM_STATE); the window manager reads them when the window appears.
    const quint32 allDesktops = 0xffffffff;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, X11Support::atom(connection, "_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    const xcb_atom_t sticky = X11Support::atom(connection, "_NET_WM_STATE_STICKY");
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, X11Support::atom(connection, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 1, &sticky);
    xcb_flush(connection);
}

bool X11FloatingPanel::translucencyAvailable() const
{
    xcb_connection_t *connection = X11Support::connection();
    if (!connection)
        return QGuiApplication::platformName() != QLatin1String("offscreen");
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, X11Support::atom(connection, "_NET_WM_CM_S0")), nullptr);
    const bool composited = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return composited;
}

void X11FloatingPanel::keepOver(QWidget *window, const QWidget *panel)
{
    xcb_connection_t *connection = X11Support::connection();
    if (!connection || !window || !window->internalWinId())
        return;
    const xcb_window_t id = xcb_window_t(window->internalWinId());
    // Qt writes this hint itself only when it maps a dialog or tool window; a window
    // already on screen is changed here, and the window manager follows the change.
    if (panel && panel->internalWinId()) {
        const xcb_window_t owner = xcb_window_t(panel->internalWinId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &owner);
    } else {
        xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(connection);
}
