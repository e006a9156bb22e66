"""One-line fields of the running program under Xvfb with openbox, given a line of 2 MB
without a space (xclip holds it): pasted with Ctrl+V into the history window's search
field, the program keeps answering (the window's state file, written from the main thread
every tenth of a second, never stands still for long), the field takes the first 32,767
characters and says under it that the rest did not go in; a key typed at the limit says it
again. The same for a line of Chinese. Before, the field cut the text without a word."""

import sys
import tempfile

from e2e_support import on_private_display, pause_allowed, wait_until
from history_window_support import Program, Window

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]
LIMIT = 32767
NOTICE = "文字过长：这里最多可输入 %d 个字符，超出的部分未能输入。" % LIMIT
LINES = {"latin": ("0123456789abcdefghijklmnopqrstuvwxyz" * (2_097_152 // 36 + 1))[:2_097_152],
         "chinese": ("中文字段测试" * (690_000 // 6 + 1))[:690_000]}


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-line-fields-") as root:
        program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        with program.reporting():
            run(program, Window(program))
            program.stop()
    print("ok")
    return 0


def run(p, w):
    p.start("--show-history")
    w.wait(lambda s: s["window"]["visible"] and s["window"]["active"], "the history window in front", 20)
    for name, line in LINES.items():
        p.copy(line.encode())
        wait_until(lambda: (p.history() or [{}])[0].get("text", "") == line, 30, "the %s line in history.json" % name)
        w.click(w.state()["search"])
        w.key("ctrl+a")
        w.key("ctrl+v")
        pause = w.longest_pause(3)
        print("%s: pasted %d characters into the search field: longest pause %d ms" % (name, len(line), pause))
        assert pause < pause_allowed(), "the program stood still for %d ms at the paste" % pause
        # The line before left the field full and saying so: only its own text tells that
        # this paste has been taken.
        w.wait(lambda s: s["search"]["text"] == line[:LIMIT] and s["tooltip"] == NOTICE,
               "the field full of the %s line and saying so" % name, 10)
        p.shot("search-field-long-line-" + name)
        # Gone, the word comes back with the next key that does not go in.
        w.key("Escape")
        w.wait(lambda s: s["tooltip"] == "", "the word gone with Escape", 10)
        w.type("Z")
        w.wait(lambda s: s["tooltip"] == NOTICE, "the word again at a key typed at the limit", 10)
        assert len(w.state()["search"]["text"]) == LIMIT


if __name__ == "__main__":
    sys.exit(main())
