"""The running program under Xvfb with openbox beside clipboard owners that hold it up: one
that hands its text over one byte every 1.5 s (an incremental transfer of a minute) and one
that answers nothing at all. The program keeps answering meanwhile (the history window's
state file, written from the main thread every tenth of a second, never stands still for
long, and the window takes a key), the next copy made elsewhere lands in the history at
once, and the slow owner's text never comes in half. Both used to stop the program for as
long as the owner kept it waiting."""

import os
import sys
import tempfile
import time

from clipboard_owner import SlowOwner
from e2e_support import on_private_display, pause_allowed, wait_until
from history_window_support import Program, Window

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]
SLOW_TEXT = b"a text handed over one byte at a time, for a minute"


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-slow-owner-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario:
    def __init__(self, root):
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)

    def run(self):
        p, w = self.program, self.window
        try:
            p.start("--show-history")
            w.wait(lambda s: s["window"]["visible"], "the history window", 20)
            p.copy(b"before the slow owners")
            wait_until(lambda: self.top_text() == "before the slow owners", 10, "the first copy in history.json")
            for silent in (False, True):
                self.owner_in_the_way(silent)
        except BaseException:
            print(p.read_log())
            raise
        finally:
            p.stop()

    def top_text(self):
        history = self.program.history()
        return history[0].get("text") if history else None

    def owner_in_the_way(self, silent):
        p, w = self.program, self.window
        kind = "an owner that never answers" if silent else "an owner sending a byte every 1.5 s"
        with SlowOwner(SLOW_TEXT, pace=1.5, silent=silent) as owner:
            if not silent:
                # The program is in the middle of the transfer.
                wait_until(lambda: owner.chunks_sent >= 1, 10, "the first chunk asked for")
            pause = w.longest_pause(6)
            print("%s: longest pause %d ms over 6 s" % (kind, pause))
            assert pause < pause_allowed(), "the program stood still for %d ms beside %s" % (pause, kind)
            # The window still takes the mouse and the keyboard: the search field gets
            # what is typed.
            word = "silent" if silent else "slow"
            w.type_into(lambda s: s["search"], word, "the search field")
            w.wait(lambda s: s["search"]["text"] == word, "the search typed beside %s" % kind, 10)
            w.key("ctrl+a", "BackSpace")
            w.wait(lambda s: s["search"]["text"] == "", "the search cleared", 10)
            sent = owner.chunks_sent
            started = time.monotonic()
            p.copy(("after " + kind).encode())
            wait_until(lambda: self.top_text() == "after " + kind, 5, "the next copy captured beside %s" % kind)
            print("%s: the next copy captured in %.2f s (%d chunks sent)" % (kind, time.monotonic() - started, sent))
        assert not any(SLOW_TEXT.decode()[:8] in (c.get("text") or "") for c in p.history()), \
            "a part of the slow owner's text was kept"


if __name__ == "__main__":
    sys.exit(main())
