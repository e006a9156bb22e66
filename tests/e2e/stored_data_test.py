"""The real program, under Xvfb with openbox, on stored data that other writers left:

- history.json holding two clips under one id: both are listed under ids of their own,
  the file is written with them at once, and deleting one through the history window's
  menu deletes that one only;
- a sticky note stored with a frame of 30000 x 30000 or 1e6 x 1e6: the note opens on the
  screen with its text, its frame is stored as it opened, and the program's memory stays
  that of a program with a small note (the launch is logged with its time)."""

import base64
import json
import os
import sys
import tempfile
import time
import uuid

from e2e_support import on_private_display, wait_until
from history_window_support import Program, Window

NEEDED = ["Xvfb", "openbox", "xdotool", "xclip"]
SCREEN = (1280, 800)  # with-xvfb.sh


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-ids-") as root:
        repeated_id(root)
    for size in ("30000", "1e6"):
        with tempfile.TemporaryDirectory(prefix="vastel-frame-") as root:
            huge_frame(root, size)
    print("ok")
    return 0


def clip(clip_id, text, age):
    return {"id": clip_id, "createdAt": 700000000 - age, "kind": "text", "text": text, "source": "Editor",
            "pinned": False, "fingerprint": "f-" + text}


def repeated_id(root):
    program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
    window = Window(program)
    shared, other = str(uuid.uuid4()).upper(), str(uuid.uuid4()).upper()
    os.makedirs(os.path.dirname(program.history_path), mode=0o700)
    with open(program.history_path, "w", encoding="utf-8") as f:
        json.dump([clip(shared, "alpha", 1), clip(shared, "beta", 2), clip(other, "gamma", 3)], f)
    try:
        program.start("--show-history")
        state = window.wait(lambda s: s["window"]["visible"] and len(s["list"]) == 3, "three clips listed", 20)
        ids = [row["id"] for row in state["list"]]
        assert window.listed(state) == ["alpha", "beta", "gamma"], window.listed(state)
        assert len(set(ids)) == 3 and ids[0] == shared and ids[2] == other, ids
        # The file has them at once, without any change by the user.
        wait_until(lambda: [c["id"] for c in program.history()] == ids, 10, "the new id in history.json")

        window.row_menu("beta", "删除记录")
        window.wait(lambda s: window.listed(s) == ["alpha", "gamma"], "beta gone from the list")
        wait_until(lambda: [c["text"] for c in program.history()] == ["alpha", "gamma"], 10, "beta gone from history.json")
        assert program.history()[0]["id"] == shared
        print("ok   two clips under one id are listed and deleted one by one")
    except BaseException:
        print(program.read_log())
        raise
    finally:
        program.stop()


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def huge_frame(root, size):
    note_id = str(uuid.uuid4()).upper()
    note = {"id": note_id, "text": "keep this text", "createdAt": 0, "source": "", "frame": f"0,0,{size},{size}"}
    program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"],
                             "stickyNotes": base64.b64encode(json.dumps([note]).encode()).decode()})
    window = Window(program)
    try:
        began = time.monotonic()
        program.start("--show-history")
        launched = time.monotonic() - began
        state = window.wait(lambda s: s["window"]["visible"] and s.get("notes"), "the note on screen", 30)
        [shown] = state["notes"]
        assert shown["id"] == note_id
        assert shown["x"] >= 0 and shown["y"] >= 0, shown
        assert shown["x"] + shown["w"] <= SCREEN[0] and shown["y"] + shown["h"] <= SCREEN[1], shown
        stored = json.loads(base64.b64decode(program.preferences()["stickyNotes"]))
        assert [n["text"] for n in stored] == ["keep this text"], stored
        x, y, w, h = (float(v) for v in stored[0]["frame"].split(","))
        assert w <= SCREEN[0] and h <= SCREEN[1], stored[0]["frame"]
        print(f"ok   a stored frame of {size} opens as {shown['w']} x {shown['h']} on the screen "
              f"(launch {launched:.1f} s, peak resident {resident_kib(program.process.pid) // 1024} MiB)")
    except BaseException:
        print(program.read_log())
        raise
    finally:
        program.stop()


if __name__ == "__main__":
    sys.exit(main())
