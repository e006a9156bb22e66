/*
 * Lets key events pass from a window to its parent by taking the key bits out of this client's
 * event mask, and offers a round trip that returns once the server has handled the requests sent
 * before it.
 */
#include "platform/x11/X11WindowEmbedding.h"

#include "platform/x11/X11Support.h"

#include <cstdlib>

void X11WindowEmbedding::passKeysToParent(WId window)
{
    xcb_connection_t *c = X11Support::connection();
    if (!c)
        return;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window)), nullptr);
    if (!attributes)
        return;
    // Setting the attribute replaces the whole mask, so the remaining bits of this client's own
    // selection are carried over.
    const quint32 mask = attributes->your_event_mask & ~quint32(XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE);
    std::free(attributes);
    xcb_change_window_attributes(c, xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

void X11WindowEmbedding::roundTrip()
{
    // Asking for the input focus is the cheapest request with a reply.
    if (xcb_connection_t *c = X11Support::connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}
