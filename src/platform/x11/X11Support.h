#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>

// Small helpers for talking to the X server over the application's own connection.
class X11Support {
public:
    // The application's X connection, or null when it does not run on xcb.
    static xcb_connection_t *connection();
    // The root window of the default screen.
    static xcb_window_t rootWindow(xcb_connection_t *connection);
    static xcb_atom_t atom(xcb_connection_t *connection, const char *name);
};
