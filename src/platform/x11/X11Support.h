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

    // Whether a window of `connection` owns `selection` at the X server now (one round
    // trip). Qt's own belief can be wrong after a request the server ignored.
    static bool ownsSelection(xcb_connection_t *connection, xcb_atom_t selection);
    // Brings the application's idea of the server time up to now, so that its next
    // selection request is not older than a change it has not yet seen (the server
    // ignores such a request). One round trip; true when the time was moved on.
    static bool refreshApplicationTime();
};
