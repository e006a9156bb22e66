#include "platform/x11/X11SelectionReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>

namespace {
struct EventDeleter {
    void operator()(xcb_generic_event_t *event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventDeleter>;
} // namespace

std::unique_ptr<X11SelectionReader> X11SelectionReader::open()
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open();
    if (!connection)
        return nullptr;
    return std::unique_ptr<X11SelectionReader>(new X11SelectionReader(std::move(connection)));
}

namespace {
// An owner that has not answered a request it was sent this long ago (or is still
// sending it) is hung; the window that waits for its answer is let go.
constexpr qint64 lateAnswerPatience = 60 * 1000;
// How long a late answer, or its next chunk, is waited for on a thread of its own; later
// it is taken while a later read waits for its own.
constexpr qint64 lateAnswerWait = 10 * 1000;
// Given-up requests kept waiting at most; past this the oldest is let go.
constexpr qsizetype maximumAbandoned = 64;
// At the reader's end, how long a late answer on its way is waited for.
constexpr qint64 closingGrace = 250;
} // namespace

X11SelectionReader::X11SelectionReader(std::unique_ptr<XcbConnection> connection)
    : m_x(std::move(connection))
{
    m_clipboard = m_x->atom("CLIPBOARD");
    m_targets = m_x->atom("TARGETS");
    m_incr = m_x->atom("INCR");
    m_property = m_x->atom("VASTEL_SELECTION");
}

X11SelectionReader::~X11SelectionReader()
{
    // The connection's end takes every window with it: an answer already on its way
    // gets a moment to land in a window that still exists.
    const QDeadlineTimer grace(closingGrace);
    serviceLateAnswers([&grace] { return grace.hasExpired(); });
}

void X11SelectionReader::serviceLateAnswers(const std::function<bool()> &stop)
{
    xcb_connection_t *c = m_x->handle();
    constexpr int slice = 50;
    for (;;) {
        serviceAbandoned();
        const bool awaited = std::any_of(m_abandoned.cbegin(), m_abandoned.cend(),
                                         [](const Abandoned &a) { return !a.awaited.hasExpired(); });
        if (!awaited || m_x->isBroken() || stop())
            return;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, slice);
    }
}

xcb_window_t X11SelectionReader::createRequestor()
{
    xcb_connection_t *c = m_x->handle();
    const xcb_window_t window = xcb_generate_id(c);
    // An unmapped input-only window: it only receives the converted data as a property.
    const quint32 mask = XCB_CW_EVENT_MASK;
    const quint32 values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, m_x->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, mask, values);
    return window;
}

void X11SelectionReader::abandon(xcb_window_t window, bool incremental)
{
    if (m_abandoned.size() >= maximumAbandoned)
        release(m_abandoned.first().window);
    m_abandoned.append({window, incremental, QDeadlineTimer(lateAnswerPatience), QDeadlineTimer(lateAnswerWait)});
}

void X11SelectionReader::release(xcb_window_t window)
{
    m_abandoned.removeIf([window](const Abandoned &a) { return a.window == window; });
    xcb_destroy_window(m_x->handle(), window);
    xcb_flush(m_x->handle());
}

bool X11SelectionReader::handleLateAnswer(xcb_generic_event_t *event)
{
    xcb_connection_t *c = m_x->handle();
    const auto find = [this](xcb_window_t window) {
        return std::find_if(m_abandoned.begin(), m_abandoned.end(),
                            [window](const Abandoned &a) { return a.window == window; });
    };
    const auto size = [&](xcb_window_t window, xcb_atom_t *type) -> std::optional<quint32> {
        xcb_get_property_reply_t *head = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
        if (!head)
            return std::nullopt;
        *type = head->type;
        const quint32 bytes = head->bytes_after;
        std::free(head);
        return bytes;
    };

    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_NOTIFY: {
        auto *n = reinterpret_cast<xcb_selection_notify_event_t *>(event);
        const auto found = find(n->requestor);
        if (found == m_abandoned.end())
            return false;
        xcb_atom_t type = XCB_ATOM_NONE;
        if (n->property != XCB_ATOM_NONE && size(found->window, &type) && type == m_incr) {
            // The owner now waits for each chunk to be taken: take them all, or it
            // stays in the middle of our transfer and may answer nobody else.
            found->incremental = true;
            found->awaited = QDeadlineTimer(lateAnswerWait);
            xcb_delete_property(c, found->window, m_property);
            xcb_flush(c);
        } else {
            release(found->window); // answered in one go, or refused: the owner is done
        }
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto *p = reinterpret_cast<xcb_property_notify_event_t *>(event);
        const auto found = find(p->window);
        if (found == m_abandoned.end())
            return false;
        if (!found->incremental || p->atom != m_property || p->state != XCB_PROPERTY_NEW_VALUE)
            return true;
        xcb_atom_t type = XCB_ATOM_NONE;
        const std::optional<quint32> chunk = size(found->window, &type);
        if (!chunk || *chunk == 0) {
            release(found->window); // the empty chunk that ends the transfer
        } else {
            found->awaited = QDeadlineTimer(lateAnswerWait);
            xcb_delete_property(c, found->window, m_property);
            xcb_flush(c);
        }
        return true;
    }
    default:
        return false;
    }
}

void X11SelectionReader::serviceAbandoned()
{
    while (Event event{xcb_poll_for_event(m_x->handle())})
        handleLateAnswer(event.get());
    QList<xcb_window_t> expired;
    for (const Abandoned &a : std::as_const(m_abandoned)) {
        if (a.expiry.hasExpired())
            expired.append(a.window);
    }
    for (xcb_window_t window : expired)
        release(window);
}

xcb_generic_event_t *X11SelectionReader::waitFor(const std::function<bool(xcb_generic_event_t *)> &wanted)
{
    xcb_connection_t *c = m_x->handle();
    // A cancellation is noticed within this long even while the owner says nothing.
    constexpr qint64 cancellationSlice = 50;
    for (;;) {
        while (Event event{xcb_poll_for_event(c)}) {
            if (wanted(event.get()))
                return event.release();
            handleLateAnswer(event.get());
        }
        if (xcb_connection_has_error(c))
            return nullptr;
        if (m_cancelled && m_cancelled->load())
            return nullptr;
        const qint64 remaining = m_deadline.remainingTime();
        if (remaining == 0)
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(remaining < 0 ? cancellationSlice : std::min(remaining, cancellationSlice)));
    }
}

X11SelectionReader::Status X11SelectionReader::transfer(xcb_atom_t target, qint64 maxBytes, QByteArray *out,
                                                        xcb_atom_t *type)
{
    xcb_connection_t *c = m_x->handle();
    if (m_x->isBroken())
        return Status::failed;
    serviceAbandoned();

    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_clipboard), nullptr);
    const bool hasOwner = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    if (!hasOwner)
        return m_x->isBroken() ? Status::failed : Status::refused;

    const xcb_window_t window = createRequestor();
    xcb_convert_selection(c, window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(c);
    bool incremental = false;
    const Status status = receive(window, target, maxBytes, out, type, &incremental);
    // Given up while the owner may still answer: its window waits for that answer.
    const bool ownerMayAnswer
        = !m_x->isBroken() && (status == Status::timedOut || (status == Status::tooLarge && incremental));
    if (ownerMayAnswer)
        abandon(window, incremental);
    else
        release(window);
    return status;
}

X11SelectionReader::Status X11SelectionReader::receive(xcb_window_t window, xcb_atom_t target, qint64 maxBytes,
                                                       QByteArray *out, xcb_atom_t *type, bool *incremental)
{
    xcb_connection_t *c = m_x->handle();
    const xcb_atom_t property = m_property;
    Event notify{waitFor([&](xcb_generic_event_t *e) {
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        auto *n = reinterpret_cast<xcb_selection_notify_event_t *>(e);
        return n->requestor == window && n->selection == m_clipboard && n->target == target;
    })};
    if (!notify)
        return m_x->isBroken() ? Status::failed : Status::timedOut;
    if (reinterpret_cast<xcb_selection_notify_event_t *>(notify.get())->property == XCB_ATOM_NONE)
        return Status::refused;

    // Only the type and size of what the property holds, so that an oversized answer is
    // never transferred.
    auto peek = [&](xcb_atom_t *peekedType, quint32 *peekedSize) -> bool {
        xcb_get_property_reply_t *head = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
        if (!head)
            return false;
        *peekedType = head->type;
        *peekedSize = head->bytes_after;
        std::free(head);
        return true;
    };
    xcb_atom_t headType = XCB_ATOM_NONE;
    quint32 size = 0;
    if (!peek(&headType, &size))
        return m_x->isBroken() ? Status::failed : Status::refused;
    *type = headType;

    auto take = [&](quint32 bytes, QByteArray *into) -> bool {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, (bytes + 3) / 4), nullptr);
        if (!reply)
            return false;
        into->append(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return true;
    };

    if (headType != m_incr) {
        if (qint64(size) > maxBytes)
            return Status::tooLarge;
        QByteArray data;
        if (!take(size, &data))
            return Status::failed;
        *out = std::move(data);
        return Status::ok;
    }

    // Incremental transfer: deleting the property asks the owner for the next chunk;
    // an empty chunk ends the transfer.
    *incremental = true;
    xcb_delete_property(c, window, property);
    xcb_flush(c);
    QByteArray data;
    bool tooLarge = false;
    qint64 discarded = 0;
    const qint64 discardLimit = qint64(128) * 1024 * 1024;
    for (;;) {
        Event changed{waitFor([&](xcb_generic_event_t *e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e);
            return p->window == window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        })};
        if (!changed)
            return m_x->isBroken() ? Status::failed : Status::timedOut;
        quint32 chunkSize = 0;
        if (!peek(type, &chunkSize))
            return Status::failed;
        if (chunkSize == 0) {
            *incremental = false; // ended: the owner writes nothing more
            break;
        }
        if (!tooLarge && data.size() + qint64(chunkSize) > maxBytes) {
            tooLarge = true;
            data = QByteArray();
        }
        if (tooLarge) {
            // Let the owner finish, discarding what it sends: an owner left waiting in
            // the middle of a transfer may answer nobody else until it gives up. Past
            // the limit the rest is discarded while later reads wait for their answers.
            discarded += chunkSize;
            xcb_delete_property(c, window, property);
            xcb_flush(c);
            if (discarded > discardLimit)
                return Status::tooLarge;
            continue;
        }
        if (!take(chunkSize, &data))
            return Status::failed;
        xcb_flush(c);
    }
    if (tooLarge)
        return Status::tooLarge;
    *out = std::move(data);
    return Status::ok;
}

X11SelectionReader::Status X11SelectionReader::targets(QList<QByteArray> *out)
{
    out->clear();
    QByteArray data;
    xcb_atom_t type = XCB_ATOM_NONE;
    // A few thousand targets at most; anything longer is not a real offer.
    const Status status = transfer(m_targets, 64 * 1024, &data, &type);
    if (status == Status::refused)
        return Status::ok; // no owner: nothing is offered
    if (status != Status::ok)
        return status;
    QList<xcb_atom_t> atoms;
    atoms.resize(data.size() / qsizetype(sizeof(xcb_atom_t)));
    std::memcpy(atoms.data(), data.constData(), size_t(atoms.size()) * sizeof(xcb_atom_t));
    for (const QByteArray &name : m_x->atomNames(atoms)) {
        if (!name.isEmpty() && !out->contains(name))
            out->append(name);
    }
    return Status::ok;
}

X11SelectionReader::Status X11SelectionReader::read(const QByteArray &target, qint64 maxBytes, QByteArray *out)
{
    out->clear();
    const xcb_atom_t atom = m_x->atom(target);
    if (atom == XCB_ATOM_NONE)
        return Status::refused;
    xcb_atom_t type = XCB_ATOM_NONE;
    return transfer(atom, maxBytes, out, &type);
}
