#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

// The desktop session's D-Bus, and never one started for us. Asked for the session bus
// without an address, libdbus (Qt's tray icon, menus, our own calls) and GLib (libsecret)
// start a bus of their own through X11, and it outlives the program, with whatever it
// started (a keyring daemon). A session has a bus when DBUS_SESSION_BUS_ADDRESS names
// one, or when systemd's user session put its socket at $XDG_RUNTIME_DIR/bus.
class SessionBus {
public:
    // The session bus's address, or empty when the session has none.
    static QString address();
    // Made once at start, before anything connects: DBUS_SESSION_BUS_ADDRESS is set to
    // that address, or without one to "disabled:", which every D-Bus library takes as a
    // bus that cannot be reached, so that nothing in this program or what it starts
    // launches a bus. Main thread, before other threads run.
    static void pinAddress();
    // A connection to the session bus, or none when the session has none.
    static std::optional<QDBusConnection> connection();

    static inline const char *const variable = "DBUS_SESSION_BUS_ADDRESS";
    static inline const char *const disabled = "disabled:";
};
