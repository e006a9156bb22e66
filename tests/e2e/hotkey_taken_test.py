"""The running program under Xvfb with openbox when another X client already holds the
convert hot key: the grab is refused, the program reports it at launch and keeps
running, and once the other client lets go a new launch takes the key."""

import sys
import tempfile


CONVERT_ID = 1  # the convert slot's hot key id


def main():
    from e2e_support import on_private_display, ProgramRun

    status = on_private_display(__file__, ["Xvfb", "openbox"], ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-e2e-") as root:
        scenario = ProgramRun(root)
        scenario.env["QT_LOGGING_RULES"] = "app.vastel.clipboard.shortcuts.info=true"
        holder = KeyHolder()
        try:
            scenario.start()
            log = scenario.read_log()
            assert "shortcut registration: id=%d, status=1" % CONVERT_ID in log, log
            assert "hot key not available:" in log, log
            scenario.stop()

            holder.release()
            scenario.start()
            log = scenario.read_log()
            assert "shortcut registration: id=%d, status=0" % CONVERT_ID in log, log
            assert "hot key not available:" not in log, log
            scenario.stop()
        except BaseException:
            if scenario.log_path:
                print(scenario.read_log())
            raise
        finally:
            holder.release()
            if scenario.process and scenario.process.poll() is None:
                scenario.process.kill()
    print("ok")
    return 0


class KeyHolder:
    """Another X client grabbing Ctrl+Alt+Super+W on the root window."""

    def __init__(self):
        from Xlib import X, XK, display

        self.display = display.Display()
        root = self.display.screen().root
        keycode = self.display.keysym_to_keycode(XK.string_to_keysym("w"))
        root.grab_key(keycode, X.ControlMask | X.Mod1Mask | X.Mod4Mask, False, X.GrabModeAsync, X.GrabModeAsync)
        self.display.sync()

    def release(self):
        if self.display is not None:
            self.display.close()
            self.display = None


if __name__ == "__main__":
    sys.exit(main())
