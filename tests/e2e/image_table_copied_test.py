"""Tables as people copy them from web pages, read in the running program under Xvfb with
openbox: pictures drawn with QPainter (image_table_driver) are copied with xclip and
recognised on this machine through the image-table hot key; the save dialog is answered
with xdotool and openpyxl reads every cell and merged range of the saved workbook,
exactly as the picture shows them. The notice that follows names the file and leaves
no text of the picture out.

The cases are a table: a header band of white bold letters on blue over pale stripes,
stripes without any line, and the blue table turned by 1.5 degrees. A case in
NOT_YET_READ is shown as skipped instead of run; VASTEL_E2E_ALL_TABLES=1 runs those too."""

import json
import os
import sys
import tempfile
import time

from e2e_support import on_private_display
from history_window_support import Program, Window
from image_table_support import run_cases, check_workbook, copy_picture, save_in_dialog, trimmed

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]
HOT_KEY = "ctrl+alt+super+i"

# name: what image_table_driver draws
CASES = {
    "blue header": "blue-header",
    "stripes without lines": "stripes",
    "tilted 1.5 degrees": "tilted",
}
# Cases whose picture the recogniser does not read exactly yet (none now).
NOT_YET_READ = set()


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "openpyxl"])
    if status is not None:
        return status
    run_all = os.environ.get("VASTEL_E2E_ALL_TABLES") == "1"
    cases = {name: picture for name, picture in CASES.items() if run_all or name not in NOT_YET_READ}
    for name in CASES:
        if name not in cases:
            print("skipped (not read exactly yet): %s" % name)
    with tempfile.TemporaryDirectory(prefix="vastel-image-table-copied-") as root:
        Scenario(root).run(cases)
    print("ok")
    return 0


def drawn(root, kind):
    """The picture of `kind` and what must be read from it: its rows and merged ranges."""
    import subprocess

    driver = os.path.join(os.environ["VASTEL_BUILD_DIR"], "tests", "e2e", "image_table_driver")
    path = os.path.join(root, kind + ".png")
    result = subprocess.run([driver, "draw", kind, path], capture_output=True, text=True, timeout=60,
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    assert result.returncode == 0, result.stderr
    expected = json.loads(result.stdout.splitlines()[-1])
    return path, trimmed(expected["rows"]), sorted(expected["merges"])


class Scenario:
    def __init__(self, root):
        self.root = root
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)

    def run(self, cases):
        run_cases(self.program, self.window, cases, lambda name, kind: self.by_hot_key(name, drawn(self.root, kind)))

    def by_hot_key(self, name, expected):
        path, want_rows, want_merges = expected
        copy_picture(self.program, path)
        target = os.path.join(self.root, "files", name.replace(" ", "-") + ".xlsx")
        started = time.monotonic()
        self.window.key(HOT_KEY)
        shown = save_in_dialog(self.program, self.window, target, started)
        print("%s: dialog after %.2f s" % (name, shown))
        check_workbook(target, want_rows, want_merges, name)
        # Cells read right may still be marked where Tesseract was unsure of them; the
        # notice names the file either way, and nothing of the picture left out.
        notice = self.window.wait(lambda s: s.get("toast", {}).get("message", "").startswith("已导出"),
                                  "the notice of the saved workbook")["toast"]
        assert notice["message"].startswith("已导出：" + os.path.basename(target)), notice
        assert "未能放入表格" not in notice["message"], notice
        assert not notice["error"], notice


if __name__ == "__main__":
    sys.exit(main())
