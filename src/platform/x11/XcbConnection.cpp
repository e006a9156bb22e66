/*
 * Opens a separate X connection and wraps atom and property requests as blocking calls that return
 * plain values. open() yields an object only when the connection works and has a root window, so
 * the other methods use the handle unchecked, and the destructor closes it. atom() and atomNames()
 * share two maps, one for each direction, and fill both from the server's answers. Failed requests
 * come back as None, an empty name or nothing; isBroken() tells whether the connection itself was
 * lost.
 */
#include "platform/x11/XcbConnection.h"

#include <cstdlib>
#include <cstring>

std::unique_ptr<XcbConnection> XcbConnection::open()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect reports failure through a connection object in an error state, which must still
    // be given to xcb_disconnect to be freed.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen that DISPLAY names: ":0.1" sets screenNumber to 1, so one step. If rem
    // runs out there is no such screen.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, it.data->root));
}

XcbConnection::XcbConnection(xcb_connection_t *connection, xcb_window_t root)
    : m_connection(connection)
    , m_root(root)
{
}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(m_connection);
}

bool XcbConnection::isBroken() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

xcb_atom_t XcbConnection::atom(const QByteArray &name)
{
    const auto known = m_atoms.constFind(name);
    if (known != m_atoms.constEnd())
        return *known;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, 0, name.size(), name.constData());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    // A failure is not stored, so the next call for this name asks the server again.
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    m_atoms.insert(name, atom);
    m_names.insert(atom, name);
    return atom;
}

QList<QByteArray> XcbConnection::atomNames(const QList<xcb_atom_t> &atoms)
{
    QList<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(atoms.size());
    for (xcb_atom_t atom : atoms) {
        // Send every request first, then collect the replies: one round trip in all.
        cookies.append(m_names.contains(atom) || atom == XCB_ATOM_NONE
                           ? xcb_get_atom_name_cookie_t{0}
                           : xcb_get_atom_name(m_connection, atom));
    }
    QList<QByteArray> names;
    names.reserve(atoms.size());
    for (qsizetype i = 0; i < atoms.size(); ++i) {
        // Sequence 0 marks the atoms for which no request was sent above.
        if (cookies[i].sequence != 0) {
            xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(m_connection, cookies[i], nullptr);
            if (reply) {
                const QByteArray name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
                std::free(reply);
                m_names.insert(atoms[i], name);
                m_atoms.insert(name, atoms[i]);
            }
        }
        // Adds one entry per atom, so the result keeps the order and length of the input; an atom
        // without a known name gets an empty one.
        names.append(m_names.value(atoms[i]));
    }
    return names;
}

std::optional<XcbConnection::Property> XcbConnection::property(xcb_window_t window, xcb_atom_t property, qint64 maxBytes)
{
    if (window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE)
        return std::nullopt;
    // The protocol counts in units of four bytes, rounded up here: 5 bytes ask for 2 units, the
    // default 65536 for 16384.
    const quint32 longs = quint32((maxBytes + 3) / 4);
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<Property> result;
    // Type None is the server's answer for a window that lacks the property. One that exists but
    // is empty still gives a Property, with an empty value.
    if (reply->type != XCB_ATOM_NONE) {
        Property p;
        p.type = reply->type;
        p.format = reply->format;
        p.value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                             xcb_get_property_value_length(reply)); // already in bytes
        result = std::move(p);
    }
    std::free(reply);
    return result;
}

QList<quint32> XcbConnection::cardinals(xcb_window_t window, xcb_atom_t property)
{
    const std::optional<Property> p = this->property(window, property);
    QList<quint32> values;
    // Values of format 8 or 16 are packed more tightly and would be misread as 32-bit numbers.
    if (!p || p->format != 32)
        return values;
    const qsizetype count = p->value.size() / 4;
    values.resize(count);
    std::memcpy(values.data(), p->value.constData(), size_t(count) * 4);
    return values;
}
