"""The running program follows the desktop's light or dark style while it runs ("跟随系统"):
under Xvfb with openbox, on a session bus of its own (a real dbus-daemon), a settings
portal served with GDBus (fake_settings_portal.py) switches
"org.freedesktop.appearance" "color-scheme" and announces it with SettingChanged; the
open history window turns dark and light again, read from its pixels on the X screen.
Three times: with the portal already on the bus when the program starts, with the portal
started by the bus on the program's first call (D-Bus activation, as a desktop's portal
usually is), and with the portal started only after the program is up and asking for
dark (a session whose portal comes late): the program reads it when its name gets an
owner. With VASTEL_E2E_SHOTS set, the screen is kept there at each switch."""

import os
import subprocess
import sys
import tempfile

from e2e_support import on_private_display, wait_until
from history_window_support import Program, Window

NEEDED = ["Xvfb", "openbox", "dbus-daemon", "xdotool"]
PORTAL = os.path.join(os.environ["VASTEL_TEST_SUPPORT"], "fake_settings_portal.py")
LIGHT, DARK, NONE = 2, 1, 0


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "gi"])
    if status is not None:
        return status
    for mode in ("running", "activated", "late"):
        with tempfile.TemporaryDirectory(prefix="vastel-portal-") as root:
            Scenario(root, mode).run()
    print("ok")
    return 0


def lightness(rect):
    """The mean lightness (0 to 1) of the screen inside `rect`, every fourth pixel."""
    from Xlib import X, display

    d = display.Display()
    try:
        data = d.screen().root.get_image(rect["x"], rect["y"], rect["w"], rect["h"], X.ZPixmap, 0xFFFFFFFF).data
    finally:
        d.close()
    total, count = 0, 0
    for offset in range(0, len(data) - 3, 16):
        b, g, r = data[offset], data[offset + 1], data[offset + 2]
        total += (max(r, g, b) + min(r, g, b)) / 510.0
        count += 1
    return total / count


class PrivateBus:
    """A session bus of the test's own; with `activating`, the portal is started by the
    bus on the first call to its name."""

    def __init__(self, root, activating, control):
        self.root = root
        services = os.path.join(root, "services")
        os.makedirs(services)
        with open(os.path.join(services, "org.freedesktop.portal.Desktop.service"), "w") as f:
            f.write("[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/usr/bin/python3 %s\n" % PORTAL)
        config = os.path.join(root, "bus.conf")
        with open(config, "w") as f:
            f.write("""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  %s
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""" % (root, "<servicedir>%s</servicedir>" % services if activating else ""))
        env = dict(os.environ, VASTEL_PORTAL_CONTROL=control, VASTEL_PORTAL_SCHEME=str(LIGHT))
        self.log = open(os.path.join(root, "bus.log"), "w")
        self.daemon = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address"],
                                       stdout=subprocess.PIPE, stderr=self.log, env=env, text=True)
        self.address = self.daemon.stdout.readline().strip()
        assert self.address, "the bus did not start"

    def stop(self):
        self.daemon.terminate()
        self.daemon.wait(10)
        self.log.close()


class Scenario:
    def __init__(self, root, mode):
        self.root = root
        self.mode = mode
        self.control = os.path.join(root, "portal-control")
        os.mkfifo(self.control)
        self.bus = PrivateBus(os.path.join(root, "bus"), mode == "activated", self.control)
        self.portal = None
        self.tag = mode

    def start_portal(self, scheme):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus.address,
                   VASTEL_PORTAL_CONTROL=self.control, VASTEL_PORTAL_SCHEME=str(scheme))
        self.portal = subprocess.Popen(["/usr/bin/python3", PORTAL], env=env, stdout=subprocess.PIPE, text=True)
        assert self.portal.stdout.readline().strip() == "ready", "the portal did not start"

    def run(self):
        program = Program(os.path.join(self.root, "program"), {"hasOpened": True, "theme": "system"})
        try:
            if self.mode == "running":
                self.start_portal(LIGHT)
            program.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
            program.env["QT_LOGGING_RULES"] = "app.vastel.clipboard.theme.info=true;app.vastel.clipboard.appearance.info=true"
            program.start("--show-history")
            self.program, self.window = program, Window(program)
            if self.mode == "late":
                self.comes_late()
            else:
                self.follows()
        except BaseException:
            print(program.read_log())
            raise
        finally:
            program.stop()
            if self.portal:
                self.portal.kill()
                self.portal.wait(10)
            self.bus.stop()

    def switch(self, scheme):
        # Opened afresh for each line: the portal reads until the writer closes.
        with open(self.control, "w") as control:
            control.write("%d\n" % scheme)

    def shows(self, dark, what):
        def looks():
            state = self.window.state()
            rect = state.get("window") if state else None
            if not rect or not rect.get("w"):
                return None
            value = lightness(rect)
            return value if (value < 0.3 if dark else value > 0.6) else None
        return wait_until(looks, 20, what)

    def comes_late(self):
        w, p = self.window, self.program
        w.wait(lambda s: s["window"]["visible"] and s["window"]["w"] >= 600, "the history window on screen", 30)
        # No portal yet: the first read finds none, and the window is in the desktop's
        # own light look.
        wait_until(lambda: "desktop colour scheme not available" in p.read_log(), 20, "the first read answered")
        self.shows(False, "the window light without a portal")
        # The portal starts, asking for dark: the program reads it without a switch.
        self.start_portal(DARK)
        wait_until(lambda: "desktop colour scheme: dark" in p.read_log(), 20, "the late portal read")
        self.shows(True, "the window dark once the portal is there")
        p.shot("portal-late-dark")
        # And it is followed from then on.
        self.switch(LIGHT)
        wait_until(lambda: "desktop colour scheme: light" in p.read_log(), 20, "the switch to light heard")
        self.shows(False, "the window light after the desktop switched")

    def follows(self):
        w, p = self.window, self.program
        w.wait(lambda s: s["window"]["visible"] and s["window"]["w"] >= 600, "the history window on screen", 30)
        # The desktop asks for light at the start: the window is light.
        self.shows(False, "the window light at the start")
        wait_until(lambda: "desktop colour scheme: light" in p.read_log(), 20, "the scheme read from the portal")
        # No failure to follow the portal is reported.
        assert "cannot follow" not in p.read_log(), p.read_log()
        p.shot("portal-%s-light" % self.tag)
        # The user switches the desktop to dark, to light, to dark again.
        for round_, scheme in enumerate((DARK, LIGHT, DARK)):
            dark = scheme == DARK
            self.switch(scheme)
            expected = "appearance: dark" if dark else "appearance: "
            wait_until(lambda: p.read_log().count("desktop colour scheme: " + ("dark" if dark else "light"))
                     >= (1 if dark and round_ == 0 else 2), 20,
                     "the switch to %s announced and heard" % ("dark" if dark else "light"))
            self.shows(dark, "the window %s after the desktop switched" % ("dark" if dark else "light"))
            assert expected in p.read_log()
            p.shot("portal-%s-%d-%s" % (self.tag, round_, "dark" if dark else "light"))
        # A desktop that states no preference gives the window back to the desktop's own
        # palette (light here).
        self.switch(NONE)
        wait_until(lambda: "desktop colour scheme: none" in p.read_log(), 20, "the preference withdrawn")
        self.shows(False, "the window in the desktop's own look")


if __name__ == "__main__":
    sys.exit(main())
