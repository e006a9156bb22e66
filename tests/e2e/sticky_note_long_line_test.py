"""The running program's sticky notes under Xvfb with openbox, given one line of a million
characters: pasted into a note with Ctrl+V (xclip holds it), the program keeps answering
(the history window's state file, written from the main thread every tenth of a second,
never stands still for long), the text is stored whole, and the keyboard still types at
its end. The next launch opens the note at once, and a SIGTERM three seconds into a
launch ends the program in order. A second megabyte pasted is refused with a toast and
the note stays as it was. Both used to stop the program for minutes: a plain text view
lays a paragraph out whole."""

import base64
import json
import signal
import sys
import tempfile
import time
import uuid

from e2e_support import on_private_display, pause_allowed, stays_false, wait_until
from history_window_support import Program, Window, visible_windows

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]
NOTE = str(uuid.uuid4()).upper()
LINE = ("0123456789abcdefghijklmnopqrstuvwxyz" * (1_000_000 // 36 + 1))[:1_000_000]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-note-line-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario:
    def __init__(self, root):
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)
        notes = [{"id": NOTE, "text": "start ", "createdAt": 700000000, "source": "", "frame": "200,150,320,260"}]
        with open(self.program.preferences_path) as f:
            preferences = json.load(f)
        preferences["stickyNotes"] = base64.b64encode(json.dumps(notes).encode()).decode()
        with open(self.program.preferences_path, "w") as f:
            json.dump(preferences, f)

    def stored_text(self):
        stored = self.program.preferences().get("stickyNotes")
        notes = json.loads(base64.b64decode(stored)) if stored else []
        return notes[0]["text"] if notes else None

    def note_window(self):
        found = visible_windows(self.program.env, "^便签$")
        return found[0] if found else None

    def run(self):
        p, w = self.program, self.window
        try:
            self.paste_a_megabyte()
            self.launch_with_it()
            self.signal_during_a_launch()
        except BaseException:
            print(p.read_log())
            raise
        finally:
            p.stop()

    def focus_note(self):
        note = wait_until(self.note_window, 20, "the note on screen")
        self.window.xdotool("windowactivate", "--sync", note)
        wait_until(lambda: self.window.active_window() == note, 10, "the note with the keyboard")
        return note

    def paste_a_megabyte(self):
        p, w = self.program, self.window
        began = time.monotonic()
        p.start("--show-history")
        print("launch with a short note: launched in %.2f s" % (time.monotonic() - began))
        w.wait(lambda s: s["window"]["visible"], "the history window", 20)
        p.copy(LINE.encode())
        wait_until(lambda: len((p.history() or [{}])[0].get("text", "")) == len(LINE), 30, "the line in history.json")
        self.focus_note()
        w.key("ctrl+End")
        w.key("ctrl+v")
        pause = self.window.longest_pause(4)
        print("pasted %d characters into a note: longest pause %d ms" % (len(LINE), pause))
        assert pause < pause_allowed(), "the program stood still for %d ms at the paste" % pause
        wait_until(lambda: self.stored_text() == "start " + LINE, 20, "the note stored whole")
        p.shot("note-long-line")
        # The keyboard types at the end of the line.
        w.type("Z")
        pause = self.window.longest_pause(1.5)
        assert pause < pause_allowed(), "the program stood still for %d ms after a key" % pause
        wait_until(lambda: self.stored_text() == "start " + LINE + "Z", 10, "the typed letter stored")

        # A second megabyte has no room: refused with a word, nothing changes.
        p.copy(("x" * 1_000_000).encode())
        wait_until(lambda: (p.history() or [{}])[0].get("text", "")[:10] == "x" * 10, 30, "the second line captured")
        self.focus_note()
        w.key("ctrl+v")
        state = w.wait(lambda s: s["toast"].get("message") == "粘贴的文字太长，便签放不下", "the refusal said", 10)
        assert state["toast"]["error"] is True
        assert stays_false(lambda: self.stored_text() != "start " + LINE + "Z", 1.5), "the note changed"
        p.stop()

    def launch_with_it(self):
        p, w = self.program, self.window
        began = time.monotonic()
        p.start("--show-history")
        launched = time.monotonic() - began
        state = w.wait(lambda s: s["window"]["visible"], "the history window", 20)
        shown = time.monotonic() - began
        wait_until(self.note_window, 20, "the note back")
        pause = self.window.longest_pause(3)
        print("launch with a note of %d characters: launched in %.2f s, window in %.2f s, longest pause %d ms"
              % (len(LINE) + 7, launched, shown, pause))
        assert pause < pause_allowed(), "the program stood still for %d ms after the launch" % pause
        self.focus_note()
        w.key("ctrl+End")
        w.type("!")
        wait_until(lambda: self.stored_text() == "start " + LINE + "Z!", 10, "a letter typed after the launch stored")
        p.stop()

    def signal_during_a_launch(self):
        p = self.program
        p.launch("--show-history")
        # Three seconds in, whatever the launch is doing.
        time.sleep(3)
        sent = time.monotonic()
        p.process.send_signal(signal.SIGTERM)
        status = p.process.wait(30)
        took = time.monotonic() - sent
        print("SIGTERM 3 s into a launch with the note: ended with %d after %.2f s" % (status, took))
        assert status == 0, "the program did not end in order"
        assert took < 10, "the signal took %.1f s" % took
        assert self.stored_text() == "start " + LINE + "Z!"
        p.log.close()


if __name__ == "__main__":
    sys.exit(main())
