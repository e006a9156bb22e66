"""A settings portal (org.freedesktop.portal.Settings, version 2) on the session bus the
environment names, served with GDBus as the desktop's own portal is: ReadOne and Read of
"org.freedesktop.appearance" "color-scheme", and SettingChanged when the desktop
switches. Each line written to the FIFO named by VASTEL_PORTAL_CONTROL is the new colour
scheme (0 none, 1 dark, 2 light): it is stored and announced. It starts with the scheme
VASTEL_PORTAL_SCHEME names (light unless set), whether the test starts it or the bus
does on the first call (D-Bus activation, as the desktop's portal is started).
"""

import os
import sys
import threading

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"
GROUP, KEY = "org.freedesktop.appearance", "color-scheme"
XML = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll"><arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/></method>
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


class Portal:
    def __init__(self, scheme):
        self.scheme = scheme
        self.connection = None

    def call(self, connection, sender, path, interface, method, parameters, invocation):
        if method in ("Read", "ReadOne"):
            group, key = parameters.unpack()
            if (group, key) != (GROUP, KEY):
                invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
                return
            value = GLib.Variant("u", self.scheme)
            # Read answers the value wrapped once more, as portals before version 2 did.
            if method == "Read":
                value = GLib.Variant("v", value)
            invocation.return_value(GLib.Variant("(v)", (value,)))
        elif method == "ReadAll":
            invocation.return_value(GLib.Variant("(a{sa{sv}})", ({GROUP: {KEY: GLib.Variant("u", self.scheme)}},)))

    def get_property(self, connection, sender, path, interface, name):
        return GLib.Variant("u", 2)

    def switch(self, scheme):
        self.scheme = scheme
        self.connection.emit_signal(None, PATH, INTERFACE, "SettingChanged",
                                    GLib.Variant("(ssv)", (GROUP, KEY, GLib.Variant("u", scheme))))
        self.connection.flush_sync(None)
        print("color-scheme %d announced" % scheme, flush=True)
        return False


def main():
    initial = int(os.environ.get("VASTEL_PORTAL_SCHEME", "2"))
    portal = Portal(initial)
    loop = GLib.MainLoop()
    # Started by the bus, it is told the bus's address as the starter's.
    address = os.environ.get("DBUS_STARTER_ADDRESS") or os.environ["DBUS_SESSION_BUS_ADDRESS"]
    portal.connection = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    # The bus that started the portal, or the test that did, ends it by ending the bus:
    # nothing else would, and it would serve no one for the rest of the session.
    portal.connection.connect("closed", lambda *closed: loop.quit())
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    portal.connection.register_object(PATH, info, portal.call, portal.get_property, None)
    reply = portal.connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "RequestName", GLib.Variant("(su)", (NAME, 4)), None,
                                        Gio.DBusCallFlags.NONE, -1, None)
    if reply.unpack()[0] not in (1, 4):
        print("cannot own " + NAME, flush=True)
        return 1
    print("ready", flush=True)

    def read_lines():
        # Each writer that opens the FIFO may send several lines; the next opens it again.
        while True:
            with open(os.environ["VASTEL_PORTAL_CONTROL"], encoding="ascii") as control:
                for line in control:
                    if line.strip():
                        GLib.idle_add(portal.switch, int(line))

    threading.Thread(target=read_lines, daemon=True).start()
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
