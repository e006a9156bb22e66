#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

// A connection of our own to the X server named by $DISPLAY, with the few property and
// atom helpers that the clipboard reader and the window queries share. Our own so that
// we can wait for selection events without going through Qt's event queue.
class XcbConnection {
public:
    // Nothing when there is no X display to talk to.
    static std::unique_ptr<XcbConnection> open();
    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    xcb_connection_t *handle() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    bool isBroken() const;

    // The atom of a name, interned once and then remembered; XCB_ATOM_NONE on failure.
    xcb_atom_t atom(const QByteArray &name);
    // The names of atoms, asked for in one round trip for those not known yet.
    QList<QByteArray> atomNames(const QList<xcb_atom_t> &atoms);

    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        quint8 format = 0;
        QByteArray value;
    };
    // One window property, at most `maxBytes` of it; nothing when the window or the
    // property does not exist.
    std::optional<Property> property(xcb_window_t window, xcb_atom_t property, qint64 maxBytes = 1 << 16);
    // A property of 32-bit values (WINDOW, CARDINAL, ATOM lists).
    QList<quint32> cardinals(xcb_window_t window, xcb_atom_t property);

private:
    XcbConnection(xcb_connection_t *connection, xcb_window_t root);

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<xcb_atom_t, QByteArray> m_names;
};
