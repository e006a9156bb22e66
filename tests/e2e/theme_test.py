"""The running program under Xvfb draws itself as the stored theme preference says from
its launch on: dark and light in their own palettes, "system" (with no desktop
preference on a session without a bus) in the desktop's own."""

import json
import os
import sys
import tempfile


EXPECTED = {"dark": "appearance: dark", "light": "appearance: light", "system": "appearance: the desktop's"}


def main():
    from e2e_support import on_private_display, ProgramRun

    status = on_private_display(__file__, ["Xvfb", "openbox"], ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-e2e-") as root:
        scenario = ProgramRun(root)
        scenario.env["QT_LOGGING_RULES"] = "app.vastel.clipboard.theme.info=true"
        scenario.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        os.makedirs(os.path.dirname(scenario.preferences_path), mode=0o700)
        with scenario.reporting():
            for theme, line in EXPECTED.items():
                with open(scenario.preferences_path, "w") as f:
                    json.dump({"hasOpened": True, "theme": theme}, f)
                scenario.start()
                log = scenario.read_log()
                # Applied during the launch, before it is announced as finished.
                assert line in log and log.index(line) < log.index("launched"), (theme, log)
                scenario.stop()
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
