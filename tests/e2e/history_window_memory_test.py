"""The history window's preview costs nothing once the window is closed (the running
program under Xvfb with openbox): the rendered Markdown shows on the screen while the
web engine is mapped only by the preview's helper process (`vastel --preview-host`, a
child of the program), never by the program itself; closing the window ends that helper
a short while later, opening the window again shows the page again in a new one; and
the helper cannot be started by hand."""

import os
import subprocess
import sys
import tempfile

from e2e_support import on_private_display, wait_until
from history_window_support import Program, Window, visible_windows

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]

MARKDOWN_TABLE = "## 季度表格\n\n| 地区 | 收入 | Note |\n|---|---|---|\n| 华东 | 120 | steady |\n| South | 98 | 增长 15% |\n"
HEADER = (0xEE, 0xF3, 0xF3)  # the table header's colour
TITLE = "Vastel · 剪贴板"
ENGINE = b"libQt6WebEngineCore"
OPENGL = (b"_dri.so", b"libLLVM", b"libGLX_mesa")


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-memory-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def maps(pid):
    try:
        with open("/proc/%d/maps" % pid, "rb") as f:
            return f.read()
    except OSError:
        return b""


def helpers(pid):
    """The program's preview helpers: its children started with --preview-host."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                parent = int(f.read().rsplit(b")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                arguments = f.read().split(b"\0")
        except (OSError, IndexError, ValueError):
            continue
        if parent == pid and b"--preview-host" in arguments:
            found.append(int(entry))
    return found


class Scenario:
    def __init__(self, root):
        self.root = root
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)

    def run(self):
        try:
            self.program.start("--show-history")
            self.window.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
            self.program.copy(MARKDOWN_TABLE.encode())
            first = self.preview_shows()
            self.program.shot("history-memory-preview")
            self.close_lets_the_helper_go(first)
            second = self.reopened()
            assert second != first, "the ended helper came back"
            self.not_by_hand()
        except BaseException:
            print(self.program.read_log())
            raise
        finally:
            self.program.stop()

    def preview_shows(self):
        """Waits for the Markdown clip's preview on the screen; the helper's process id."""
        import xshot
        w, p = self.window, self.program
        w.select_row("季度表格")
        w.wait(lambda s: s["detail"].get("title") == "季度表格" and s["detail"]["mode"] == "preview"
               and w.control("markdownPreview", s).get("visible"), "the Markdown preview in the detail pane", 20)
        area = w.control("markdownPreview")

        def drawn():
            width, height, rows = xshot.screen_pixels(area=(area["x"], area["y"], area["w"], area["h"]))
            return xshot.share(rows, (0, 0, width, height), xshot.near(HEADER)) > 0.005
        wait_until(drawn, 30, "the table's header on the screen")
        pid = p.process.pid
        found = wait_until(lambda: helpers(pid), 10, "the preview's helper process")
        assert len(found) == 1, found
        assert ENGINE in maps(found[0]), "the helper does not draw with the web engine"
        own = maps(pid)
        assert ENGINE not in own, "the program itself maps the web engine"
        assert not any(name in own for name in OPENGL), "the program itself maps an OpenGL driver"
        return found[0]

    def close_lets_the_helper_go(self, helper):
        from Xlib import X, display
        from Xlib.protocol import event

        w, p = self.window, self.program
        window = wait_until(lambda: visible_windows(p.env, "^%s$" % TITLE), 10, "the history window's id")[0]
        d = display.Display(p.env["DISPLAY"])
        try:
            target = d.create_resource_object("window", int(window))
            target.send_event(event.ClientMessage(window=target, client_type=d.intern_atom("WM_PROTOCOLS"),
                                                  data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0,
                                                             0])))
            d.sync()
        finally:
            d.close()
        w.wait(lambda s: not s["window"]["visible"], "the window closed")
        wait_until(lambda: not os.path.exists("/proc/%d" % helper), 30, "the helper to end after the window closed")
        assert p.process.poll() is None, "the program ended with its window"
        assert not helpers(p.process.pid)
        assert ENGINE not in maps(p.process.pid)

    def reopened(self):
        p = self.program
        subprocess.run([os.environ["VASTEL_BIN"], "--show-history"], env=p.env, check=True, timeout=20,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window.wait(lambda s: s["window"]["visible"], "the window on screen again", 20)
        helper = self.preview_shows()
        p.shot("history-memory-reopened")
        return helper

    def not_by_hand(self):
        result = subprocess.run([os.environ["VASTEL_BIN"], "--preview-host"], env=self.program.env,
                                capture_output=True, text=True, timeout=20)
        assert result.returncode == 2, result
        assert "started by Vastel itself" in result.stderr, result.stderr


if __name__ == "__main__":
    sys.exit(main())
