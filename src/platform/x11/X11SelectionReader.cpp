#include "platform/x11/X11SelectionReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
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

X11SelectionReader::X11SelectionReader(std::unique_ptr<XcbConnection> connection)
    : m_x(std::move(connection))
{
    xcb_connection_t *c = m_x->handle();
    m_window = xcb_generate_id(c);
    // An unmapped input-only window: it only receives the converted data as a property.
    const quint32 mask = XCB_CW_EVENT_MASK;
    const quint32 values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, mask, values);
    m_clipboard = m_x->atom("CLIPBOARD");
    m_targets = m_x->atom("TARGETS");
    m_incr = m_x->atom("INCR");
    m_property = m_x->atom("VASTEL_SELECTION_0");
    xcb_flush(c);
}

X11SelectionReader::~X11SelectionReader()
{
    if (m_window != XCB_WINDOW_NONE) {
        xcb_destroy_window(m_x->handle(), m_window);
        xcb_flush(m_x->handle());
    }
}

void X11SelectionReader::drainEvents()
{
    while (Event event{xcb_poll_for_event(m_x->handle())}) {
    }
}

// After a transfer was given up, the owner may still write into the old property;
// later transfers use a fresh one so that such late data cannot mix in.
void X11SelectionReader::abandonProperty()
{
    ++m_propertyGeneration;
    m_property = m_x->atom("VASTEL_SELECTION_" + QByteArray::number(m_propertyGeneration));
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
    drainEvents();

    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_clipboard), nullptr);
    const bool hasOwner = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    if (!hasOwner)
        return Status::refused;

    const xcb_atom_t property = m_property;
    xcb_delete_property(c, m_window, property);
    xcb_convert_selection(c, m_window, m_clipboard, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    Event notify{waitFor([&](xcb_generic_event_t *e) {
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        auto *n = reinterpret_cast<xcb_selection_notify_event_t *>(e);
        return n->requestor == m_window && n->selection == m_clipboard && n->target == target;
    })};
    if (!notify) {
        abandonProperty();
        return m_x->isBroken() ? Status::failed : Status::timedOut;
    }
    if (reinterpret_cast<xcb_selection_notify_event_t *>(notify.get())->property == XCB_ATOM_NONE)
        return Status::refused;

    // Only the type and size of what the property holds, so that an oversized answer is
    // never transferred.
    auto peek = [&](xcb_atom_t *peekedType, quint32 *peekedSize) -> bool {
        xcb_get_property_reply_t *head = xcb_get_property_reply(
            c, xcb_get_property(c, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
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
            c, xcb_get_property(c, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, (bytes + 3) / 4), nullptr);
        if (!reply)
            return false;
        into->append(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return true;
    };

    if (headType != m_incr) {
        if (qint64(size) > maxBytes) {
            xcb_delete_property(c, m_window, property);
            xcb_flush(c);
            return Status::tooLarge;
        }
        QByteArray data;
        if (!take(size, &data))
            return Status::failed;
        *out = std::move(data);
        return Status::ok;
    }

    // Incremental transfer: deleting the property asks the owner for the next chunk;
    // an empty chunk ends the transfer.
    xcb_delete_property(c, m_window, property);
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
            return p->window == m_window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        })};
        if (!changed) {
            abandonProperty();
            return m_x->isBroken() ? Status::failed : Status::timedOut;
        }
        quint32 chunkSize = 0;
        if (!peek(type, &chunkSize))
            return Status::failed;
        if (chunkSize == 0) {
            xcb_delete_property(c, m_window, property);
            xcb_flush(c);
            break;
        }
        if (!tooLarge && data.size() + qint64(chunkSize) > maxBytes) {
            tooLarge = true;
            data = QByteArray();
        }
        if (tooLarge) {
            // Let the owner finish, discarding what it sends: an owner left waiting in
            // the middle of a transfer may answer nobody else until it gives up.
            discarded += chunkSize;
            xcb_delete_property(c, m_window, property);
            xcb_flush(c);
            if (discarded > discardLimit) {
                abandonProperty();
                return Status::tooLarge;
            }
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
