"""The real program's sticky notes under Xvfb with openbox: stored notes open at launch
where they were left (floating or not), xdotool's keys restyle a note and the change is
in preferences.json, a note moved by the window manager keeps its new place, a note
never moved keeps the place it opened at (even when the notes before it are gone), quitting
with SIGTERM keeps every note and the next launch brings them back, and only a close by
the user (Alt+F4 through the window manager) deletes one, once the user has confirmed it
(Escape at the question keeps the note; pictured in $VASTEL_E2E_SHOTS)."""

import base64
import json
import os
import subprocess
import sys
import tempfile
import uuid

import xshot
from e2e_support import ProgramRun, on_private_display, wait_until

NEEDED = ["Xvfb", "openbox", "xdotool", "xprop"]
FIRST = str(uuid.uuid4()).upper()
SECOND = str(uuid.uuid4()).upper()
THIRD = str(uuid.uuid4()).upper()


def main():
    status = on_private_display(__file__, NEEDED, [])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-notes-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def xdotool(*args):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10)
    return result.stdout.strip() if result.returncode == 0 else ""


class Scenario(ProgramRun):
    """The running program of the history test (its folders, launch and SIGTERM), here
    with an English interface: the panels are titled "Sticky note"."""

    def __init__(self, root):
        super().__init__(root)
        self.env.update(LANGUAGE="en")

    # What is stored.
    def notes(self):
        stored = self.preferences().get("stickyNotes")
        return {note["id"]: note for note in json.loads(base64.b64decode(stored))} if stored else {}

    def seed(self, notes):
        os.makedirs(os.path.dirname(self.preferences_path), mode=0o700, exist_ok=True)
        data = base64.b64encode(json.dumps(notes).encode()).decode()
        with open(self.preferences_path, "w", encoding="utf-8") as f:
            json.dump({"stickyNotes": data, "hasOpened": True}, f)
        os.chmod(self.preferences_path, 0o600)

    # The notes on screen, by their stored text.
    def windows(self):
        found = xdotool("search", "--onlyvisible", "--name", "^Sticky note$")
        return [line for line in found.splitlines() if line]

    def geometry(self, window):
        out = xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def window_at(self, x, y):
        for window in self.windows():
            if self.geometry(window)[:2] == (x, y):
                return window
        return None

    def frame_of(self, window):
        return "%d,%d,%d,%d" % self.geometry(window)

    def floats(self, window):
        out = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], capture_output=True, text=True).stdout
        return "_NET_WM_STATE_ABOVE" in out

    # The question a close asks, titled "Vastel", once it has the keyboard.
    def questions(self):
        found = xdotool("search", "--onlyvisible", "--name", "^Vastel$")
        return [line for line in found.splitlines() if line]

    def question(self):
        wait_until(lambda: self.questions(), 5, "the program to ask before deleting the note")
        window = self.questions()[0]
        self.activate(window)
        return window

    def activate(self, window):
        xdotool("windowactivate", "--sync", window)
        wait_until(lambda: xdotool("getactivewindow") == window, 5, "the note to have the keyboard")

    def run(self):
        self.seed([
            {"id": FIRST, "text": "first note", "createdAt": 700000000, "source": "Mail",
             "frame": "400,300,300,240", "colorIndex": 1},
            {"id": SECOND, "text": "second note", "createdAt": 700000100, "source": "", "floating": False},
            {"id": THIRD, "text": "third note", "createdAt": 700000200, "source": ""},
        ])
        self.start()
        wait_until(lambda: len(self.windows()) == 3, 10, "the notes to open")
        first = self.window_at(400, 300)
        assert first, [self.geometry(w) for w in self.windows()]
        assert self.geometry(first) == (400, 300, 300, 240), self.geometry(first)
        second = [w for w in self.windows() if w != first and not self.floats(w)][0]
        third = [w for w in self.windows() if w not in (first, second)][0]
        assert self.floats(first) and self.floats(third)

        # Never moved, the third note's place is stored as it showed.
        third_place = self.frame_of(third)
        wait_until(lambda: self.notes()[THIRD].get("frame") == third_place, 5, "the unmoved note's place to be stored")
        assert self.notes()[SECOND].get("frame") == self.frame_of(second), self.notes()[SECOND]

        # The keys of a note, from the keyboard.
        self.activate(first)
        for keys in ("ctrl+b", "ctrl+i", "ctrl+3", "ctrl+equal", "ctrl+alt+t"):
            xdotool("key", "--clearmodifiers", keys)
        wait_until(lambda: self.notes().get(FIRST, {}).get("translucent") is True, 5, "the restyled note to be stored")
        note = self.notes()[FIRST]
        assert (note["bold"], note["italic"], note["colorIndex"], note["fontSize"]) == (True, True, 2, 14), note
        xdotool("type", "--delay", "20", " + more")
        wait_until(lambda: self.notes()[FIRST]["text"] == "first note + more", 5, "the typing to be stored")

        # Moved by the window manager: the new place is kept.
        xdotool("windowmove", "--sync", first, "500", "350")
        wait_until(lambda: self.notes()[FIRST].get("frame") == "500,350,300,240", 5, "the new place to be stored")

        # Quitting keeps them all; the next launch brings them back as they were.
        self.stop()
        assert set(self.notes()) == {FIRST, SECOND, THIRD}, self.read_log()
        self.start()
        wait_until(lambda: len(self.windows()) == 3, 10, "the notes to come back")
        first = self.window_at(500, 350)
        assert first, [self.geometry(w) for w in self.windows()]
        second = [w for w in self.windows() if w != first and not self.floats(w)][0]
        assert self.floats(first) and not self.floats(second)

        # The user closes the second one through the window manager. It holds text, so
        # the program asks first: Escape keeps it, with its text.
        self.activate(second)
        xdotool("key", "--clearmodifiers", "alt+F4")
        question = self.question()
        shots = os.environ.get("VASTEL_E2E_SHOTS")
        if shots:
            os.makedirs(shots, exist_ok=True)
            xshot.settled()
            xshot.grab(os.path.join(shots, "sticky-note-close-question.png"))
        xdotool("key", "--clearmodifiers", "Escape")
        wait_until(lambda: not self.questions(), 5, "the question to go")
        assert len(self.windows()) == 3 and set(self.notes()) == {FIRST, SECOND, THIRD}, self.notes()
        # Asked again and answered "Delete note" (the button after "Cancel"): it is gone.
        self.activate(second)
        xdotool("key", "--clearmodifiers", "alt+F4")
        question = self.question()
        xdotool("key", "--clearmodifiers", "Tab", "space")
        wait_until(lambda: len(self.windows()) == 2, 5, "the closed note to go")
        wait_until(lambda: set(self.notes()) == {FIRST, THIRD}, 5, "the closed note to leave the stored list")
        self.stop()

        # The third, never moved, comes back where it was, not one step up the cascade
        # into the closed one's place.
        self.start()
        wait_until(lambda: len(self.windows()) == 2, 10, "the kept notes to come back")
        places = sorted(self.frame_of(w) for w in self.windows())
        assert places == sorted(["500,350,300,240", third_place]), (places, third_place)
        note = self.notes()[FIRST]
        assert note["text"] == "first note + more" and note["bold"] and note["translucent"], note
        self.stop()


if __name__ == "__main__":
    sys.exit(main())
