"""A second launch with "--show-settings=<page>" while the program runs, under Xvfb with
openbox: the running program opens its settings window at that page (it used to come
forward and drop the page), and a third launch names another page of the open window.
A name no page has opens the overview. Each second launch ends at once with status 0."""

import os
import subprocess
import sys
import tempfile

from e2e_support import on_private_display
from history_window_support import Program
from settings_window_support import SettingsWindow


def main():
    status = on_private_display(__file__, ["Xvfb", "openbox", "xdotool"], ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-second-launch-") as root:
        program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        window = SettingsWindow(program)
        try:
            program.start()
            assert not window.state().get("window", {}).get("visible"), "the settings window opened by itself"
            for page in ("sync", "about", "no-such-page"):
                launch_second(program, "--show-settings=" + page)
                shown = "overview" if page == "no-such-page" else page
                window.wait(lambda s, shown=shown: s["window"]["visible"] and s.get("page") == shown,
                            "the settings window at " + shown, 30)
                program.shot("second-launch-" + shown)
            assert program.process.poll() is None, "the running program ended"
        except BaseException:
            print(program.read_log())
            raise
        finally:
            program.stop()
    print("ok")
    return 0


def launch_second(program, *arguments):
    result = subprocess.run([os.environ["VASTEL_BIN"], *arguments], env=program.env, capture_output=True, text=True,
                            timeout=60)
    assert result.returncode == 0, "the second launch ended with %d: %s" % (result.returncode, result.stderr)


if __name__ == "__main__":
    sys.exit(main())
