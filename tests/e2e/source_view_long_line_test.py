"""The running program's history window under Xvfb with openbox, on one-line clips as
long as the capture takes (2 MiB of one letter, of "<div>" and of hex digits, copied
with xclip): "Markdown 原文" shows them while the window keeps answering (its state file,
written from the main thread every tenth of a second, never stands still for long), the
editor scrolls to the end and takes a typed letter there, and the edit saved as a new clip
holds every byte. Then the ends of the program: a first SIGTERM quits in order (the
history is written, exit status 0); while the main thread cannot get to a first signal,
a second one ends the program at once."""

import os
import signal
import sys
import tempfile
import time

from e2e_support import on_private_display, pause_allowed, wait_until
from history_window_support import Program, Window

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]
LIMIT = 2 * 1024 * 1024


def one_line(unit):
    return (unit * (LIMIT // len(unit) + 1))[:LIMIT]


CLIPS = [
    ("one letter", one_line("a")),
    ("<div>", one_line("<div>")),
    ("hex", one_line("0123456789abcdef")),
]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-longline-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario:
    def __init__(self, root):
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)

    def run(self):
        p = self.program
        try:
            p.start("--show-history")
            self.window.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
            for name, text in CLIPS:
                self.source_view(name, text)
            self.orderly_quit()
            self.second_signal()
        except BaseException:
            print(p.read_log())
            raise
        finally:
            # The last run was ended by signals on purpose and its status checked there.
            if p.process and p.process.poll() is None:
                p.stop()

    def source_view(self, name, text):
        w, p = self.window, self.program
        p.copy(text.encode())
        wait_until(lambda: (p.history() or [{}])[0].get("text", "")[:40] == text[:40]
                 and len(p.history()[0]["text"]) == len(text), 30, "the %s clip in history.json" % name)
        clip_id = p.history()[0]["id"]
        state = w.wait(lambda s: s["list"] and s["list"][0]["id"] == clip_id and "rect" in s["list"][0],
                       "the %s clip listed" % name)
        w.click(state["list"][0]["rect"], dx=60)
        selecting = self.window.longest_pause(3)
        state = w.wait(lambda s: w.selected(s) == clip_id and s["detail"]["applied"] > 0
                       and not s["detail"]["rendering"], "the %s clip selected and rendered" % name, 60)

        w.click(w.control("sourceModeButton", state))
        pause = self.window.longest_pause(4)
        print("%s: longest pause %d ms while selected, %d ms at showing the source" % (name, selecting, pause))
        state = w.wait(lambda s: s["detail"]["mode"] == "source" and s["detail"]["controls"]["sourceEditor"]["visible"],
                       "the source of the %s clip shown" % name, 10)
        assert pause < pause_allowed(), "%s: the window stood still for %d ms" % (name, pause)
        p.shot("long-line-source-" + name.strip("<>"))

        # The keyboard reaches the end of the line and types there.
        editor = w.control("sourceEditor", state)
        w.click(editor)
        w.key("ctrl+End")
        w.type("Z")
        state = w.wait(lambda s: s["detail"]["edited"], "the %s clip edited" % name, 10)
        pause = self.window.longest_pause(2)
        assert pause < pause_allowed(), "%s: the window stood still for %d ms after a key" % (name, pause)
        w.click(w.control("saveEditedButton", state))
        wait_until(lambda: (p.history() or [{}])[0].get("text") == text + "Z", 30, "the edit saved whole")
        print("%s: source view of %d characters, longest pause %d ms" % (name, len(text), pause))
        # The next clip starts from the preview.
        w.click_until(lambda s: w.control("previewModeButton", s), lambda s: s["detail"]["mode"] == "preview",
                      "the preview of the %s clip" % name)

    def orderly_quit(self):
        p = self.program
        count = len(p.history())
        p.copy(b"the last clip before the end")
        wait_until(lambda: p.clip_by_text("the last clip before the end"), 10, "the last clip in history.json")
        p.process.send_signal(signal.SIGTERM)
        assert p.process.wait(20) == 0, "a first SIGTERM ends in order"
        assert len(p.history()) == count + 1
        p.log.close()

    def second_signal(self):
        """The main thread stopped where it stands (SIGSTOP) cannot read a first signal;
        a second one, sent before it could, ends the program at once all the same."""
        p = self.program
        for first, second in ((signal.SIGTERM, signal.SIGINT), (signal.SIGHUP, signal.SIGTERM)):
            p.start("--show-history")
            self.window.wait(lambda s: s["window"]["visible"], "the window on screen again", 20)
            p.process.send_signal(signal.SIGSTOP)
            p.process.send_signal(first)
            p.process.send_signal(second)
            began = time.monotonic()
            p.process.send_signal(signal.SIGCONT)
            status = p.process.wait(10)
            took = time.monotonic() - began
            assert status in (-first, -second), "ended with %d, not by the second signal" % status
            assert took < 2, "the second signal took %.1f s" % took
            print("signals %d then %d: ended by signal %d in %.2f s" % (first, second, -status, took))
            p.log.close()
            # The preview helper goes with it.
            wait_until(lambda: not self.processes_of_this_run(), 20, "the program's helpers gone")

    def processes_of_this_run(self):
        """The program's processes of this run (the xclip serving the last copy aside)."""
        marker = ("XDG_CONFIG_HOME=" + self.program.env["XDG_CONFIG_HOME"]).encode() + b"\0"
        program = os.path.realpath(os.environ["VASTEL_BIN"])
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    ours = marker in f.read()
                if ours and os.path.realpath("/proc/%s/exe" % pid) == program:
                    found.append(pid)
            except OSError:
                pass
        return found


if __name__ == "__main__":
    sys.exit(main())
