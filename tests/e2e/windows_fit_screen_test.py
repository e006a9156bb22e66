"""The history and settings windows on a screen too small for the size they ask for, under
Xvfb (1280 x 800) with openbox: at a scale of 2 (640 x 400 to the program) and of 1.25
(1024 x 640) each window, its title bar and borders included, lies on the screen. The
history window's least size and the settings window's fixed page once held them beyond
its edges, the title bar out of reach above the screen's top."""

import os
import subprocess
import sys
import tempfile

from Xlib import X, display

from e2e_support import on_private_display, wait_until
from history_window_support import Program, Window
from settings_window_support import SettingsWindow


def frames(pid):
    """The outer rectangle (x, y, width, height) of each visible window of `pid`, its
    frame counted as the window manager says it draws it; None for a window not framed
    yet."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True,
                         timeout=10).stdout.split()
    d = display.Display()
    try:
        root = d.screen().root
        extents = d.intern_atom("_NET_FRAME_EXTENTS")
        shown = []
        for window_id in ids:
            window = d.create_resource_object("window", int(window_id))
            geometry = window.get_geometry()
            if geometry.width < 50 or geometry.height < 50:
                continue  # the single-instance and tray helpers
            origin = window.translate_coords(root, 0, 0)
            prop = window.get_full_property(extents, X.AnyPropertyType)
            if prop is None:
                shown.append(None)
                continue
            left, right, top, bottom = prop.value
            shown.append((-origin.x - left, -origin.y - top, geometry.width + left + right,
                          geometry.height + top + bottom))
        return shown
    finally:
        d.close()


def screen_size():
    d = display.Display()
    try:
        geometry = d.screen().root.get_geometry()
        return geometry.width, geometry.height
    finally:
        d.close()


def main():
    status = on_private_display(__file__, ["Xvfb", "openbox", "xdotool"], ["Xlib"])
    if status is not None:
        return status
    width, height = screen_size()
    for scale in ("2", "1.25"):
        with tempfile.TemporaryDirectory(prefix="vastel-fit-") as root:
            program = Program(root, {"hasOpened": True, "AppleLanguages": ["en"]})
            program.env["QT_SCALE_FACTOR"] = scale
            history = Window(program)
            settings = SettingsWindow(program)
            with program.reporting():
                program.start("--show-history")
                history.wait(lambda s: s.get("window", {}).get("visible"), "the history window", 30)
                subprocess.run([os.environ["VASTEL_BIN"], "--show-settings=general"], env=program.env, timeout=60,
                               capture_output=True)
                settings.wait(lambda s: s.get("window", {}).get("visible"), "the settings window", 30)
                # Both mapped and framed by the window manager.
                wait_until(lambda: len(frames(program.process.pid)) >= 2 and None not in frames(program.process.pid), 20,
                           "two framed windows")
                program.shot("windows-fit-%s" % scale)
                for x, y, w, h in frames(program.process.pid):
                    assert x >= 0 and y >= 0 and x + w <= width and y + h <= height, \
                        "at scale %s a window of %dx%d at %d,%d is not on the %dx%d screen" % (scale, w, h, x, y,
                                                                                             width, height)
                program.stop()
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
