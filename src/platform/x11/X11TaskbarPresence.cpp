/*
 * Shows or hides a window's taskbar and pager entries through two atoms in its _NET_WM_STATE
 * property. setShown asks the window manager when the window is visible, and otherwise rewrites
 * the property itself, starting from the states already there. isShown reads the property back, so
 * right after a request it can still report the old state until the window manager has acted.
 */
#include "platform/x11/X11TaskbarPresence.h"

#include "platform/x11/X11Support.h"

#include <QList>
#include <QWidget>

#include <cstdlib>

namespace {

QList<xcb_atom_t> states(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    QList<xcb_atom_t> result;
    // Asks for at most 64 atoms. A window without the property answers with type None and format
    // 0, which the check below turns into an empty list.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four: 12 bytes give 3 atoms.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            result.append(atoms[i]);
    }
    std::free(reply);
    return result;
}
} // namespace

void X11TaskbarPresence::setShown(QWidget *window, bool shown)
{
    xcb_connection_t *c = X11Support::connection();
    if (!window || !c)
        return;
    // winId() creates the native window when there is none yet, so the property can be set before
    // the first show.
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t property = X11Support::atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = X11Support::atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = X11Support::atom(c, "_NET_WM_STATE_SKIP_PAGER");

    if (window->isVisible()) {
        // A mapped window asks the window manager, which owns the property now.
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = property;
        message.data.data32[0] = shown ? 0 : 1; // _NET_WM_STATE_REMOVE / _NET_WM_STATE_ADD
        message.data.data32[1] = skipTaskbar;
        message.data.data32[2] = skipPager;
        message.data.data32[3] = 1; // from a normal application
        xcb_send_event(c, 0, X11Support::rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    } else {
        // Before mapping the client sets the property itself; the window manager reads
        // it when the window appears.
        QList<xcb_atom_t> current = states(c, id, property);
        // Both atoms go first, so hiding twice does not list them twice; the other states that
        // were read are written back.
        current.removeAll(skipTaskbar);
        current.removeAll(skipPager);
        if (!shown)
            current << skipTaskbar << skipPager;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, quint32(current.size()),
                            current.constData());
    }
    xcb_flush(c);
}

bool X11TaskbarPresence::isShown(QWidget *window)
{
    xcb_connection_t *c = X11Support::connection();
    if (!window || !c)
        return true;
    const QList<xcb_atom_t> current = states(c, xcb_window_t(window->winId()), X11Support::atom(c, "_NET_WM_STATE"));
    // The taskbar atom alone decides; the pager one is not consulted.
    return !current.contains(X11Support::atom(c, "_NET_WM_STATE_SKIP_TASKBAR"));
}
