#pragma once

#include "platform/x11/XcbConnection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>

// Reads the X11 CLIPBOARD selection target by target over a connection of its own:
// exactly the target asked for (no renaming or charset conversion on the way), large
// transfers in INCR chunks, a cap on the bytes accepted and one deadline for all the
// reads of a copy, however the owner paces its answers. Meant for a worker thread: it
// blocks while the owner answers, and may be cancelled from another thread.
class X11SelectionReader {
public:
    enum class Status {
        ok,
        refused,  // no owner, or the owner does not offer or will not convert the target
        tooLarge, // more than the bytes asked for: nothing is kept
        timedOut, // the owner did not answer in time
        failed,   // the connection broke
    };

    // Nothing when there is no X display.
    static std::unique_ptr<X11SelectionReader> open();
    ~X11SelectionReader();

    // When every read of this reader gives up: one limit for the whole of a copy, so an
    // owner that trickles its chunks cannot stretch it.
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    // A flag another thread raises to end the read in progress soon (as timed out).
    void setCancellation(const std::atomic<bool> *cancelled) { m_cancelled = cancelled; }

    // The targets that the clipboard owner offers (empty with no owner).
    Status targets(QList<QByteArray> *out);
    // The bytes of one target, at most `maxBytes` of them.
    Status read(const QByteArray &target, qint64 maxBytes, QByteArray *out);

private:
    explicit X11SelectionReader(std::unique_ptr<XcbConnection> connection);
    Status transfer(xcb_atom_t target, qint64 maxBytes, QByteArray *out, xcb_atom_t *type);
    xcb_generic_event_t *waitFor(const std::function<bool(xcb_generic_event_t *)> &wanted);
    void drainEvents();
    void abandonProperty();

    std::unique_ptr<XcbConnection> m_x;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    int m_propertyGeneration = 0;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    const std::atomic<bool> *m_cancelled = nullptr;
};
