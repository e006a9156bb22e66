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
// blocks while the owner answers, and may be cancelled from another thread. One thread
// at a time; kept for many copies, so that a request it gave up on can still be answered.
//
// Every request has a window of its own, which lives until the owner has answered it,
// even when the read was given up (timed out or cancelled) long before: an owner that
// answers into a window that is gone gets an X error, and owners built on Xlib's or Xt's
// defaults (xclip, xterm) end on it, taking the user's copy with them. Such late answers
// are taken and thrown away while later reads wait for their own.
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

    // Takes late answers as they come, until none is awaited any more (a few seconds
    // after the request was given up or last answered) or `stop` says so (asked every
    // few tens of milliseconds). Windows not yet answered stay for later reads.
    void serviceLateAnswers(const std::function<bool()> &stop);

    bool isBroken() const { return m_x->isBroken(); }
    // How many given-up requests still wait for their owner's answer.
    int unansweredRequests() const { return int(m_abandoned.size()); }

private:
    // A request given up on whose window waits for the owner's late answer.
    struct Abandoned {
        xcb_window_t window = XCB_WINDOW_NONE;
        bool incremental = false; // the owner is sending chunks: each is taken and dropped
        QDeadlineTimer expiry;    // then the owner is taken as hung: its window goes
        QDeadlineTimer awaited;   // how long an answer is waited for now (renewed by each)
    };

    explicit X11SelectionReader(std::unique_ptr<XcbConnection> connection);
    Status transfer(xcb_atom_t target, qint64 maxBytes, QByteArray *out, xcb_atom_t *type);
    Status receive(xcb_window_t window, xcb_atom_t target, qint64 maxBytes, QByteArray *out, xcb_atom_t *type,
                   bool *incremental);
    xcb_window_t createRequestor();
    xcb_generic_event_t *waitFor(const std::function<bool(xcb_generic_event_t *)> &wanted);
    // Takes the late answers that arrived meanwhile and lets go of windows past their time.
    void serviceAbandoned();
    // True when the event belonged to a given-up request (and was dealt with).
    bool handleLateAnswer(xcb_generic_event_t *event);
    void abandon(xcb_window_t window, bool incremental);
    void release(xcb_window_t window);

    std::unique_ptr<XcbConnection> m_x;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    QList<Abandoned> m_abandoned;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    const std::atomic<bool> *m_cancelled = nullptr;
};
