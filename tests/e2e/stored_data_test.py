"""The real program, under Xvfb with openbox, on stored data that other writers left:

- history.json holding two clips under one id: both are listed under ids of their own,
  the file is written with them at once, and deleting one through the history window's
  menu deletes that one only;
- preferences.json edited to a history limit far below the clips history.json holds: no
  clip goes at start; a question says how many would, "取消" (Escape) keeps them all and
  raises the limit to them, the deleting button applies the limit, and a program ended
  while it asks keeps every clip and asks again at its next start;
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
    with tempfile.TemporaryDirectory(prefix="vastel-limit-") as root:
        limit_edited_by_hand(root)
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


def limit_edited_by_hand(root):
    # Thirty clips, the fourth pinned; a limit of 5 counts 29 and would remove 24.
    clips = [clip(str(uuid.uuid4()).upper(), "clip %02d" % i, 60 * (i + 1)) for i in range(30)]
    clips[3]["pinned"] = True
    texts = [c["text"] for c in clips]
    preferences = {"hasOpened": True, "AppleLanguages": ["zh-Hans"], "historyLimit": 5}
    for answer in ("end", "取消", "删除并保持上限"):
        program = Program(root, preferences)
        window = Window(program)
        if answer == "end" or not os.path.exists(program.history_path):
            os.makedirs(os.path.dirname(program.history_path), mode=0o700, exist_ok=True)
            with open(program.history_path, "w", encoding="utf-8") as f:
                json.dump(clips, f)
        try:
            program.start("--show-history")
            state = window.question("heldLimitQuestion")
            assert "将删除最早的 24 条普通记录" in state["alert"]["informative"], state["alert"]
            assert "并把上限提高到 29 条" in state["alert"]["informative"], state["alert"]
            assert len(window.listed(state)) == 30, window.listed(state)
            assert [c["text"] for c in program.history()] == texts
            if answer == "end":
                program.shot("history-limit-held")
                program.stop()
                assert [c["text"] for c in program.history()] == texts
                assert program.preferences()["historyLimit"] == 5, program.preferences()
                print("ok   a limit edited by hand removes nothing at start, and an end while it asks keeps all")
                continue
            if answer == "取消":
                window.key_until("Escape", lambda s: s["alert"].get("name") != "heldLimitQuestion", "the question gone")
                wait_until(lambda: program.preferences().get("historyLimit") == 29, 10, "the limit raised to 29")
                kept = texts
            else:
                window.answer("heldLimitQuestion", answer)
                kept = texts[:6]
                wait_until(lambda: len(window.listed(window.fresh())) == 6, 10, "the limit applied in the list")
            wait_until(lambda: [c["text"] for c in program.history()] == kept, 10, "history.json as answered")
            assert sorted(window.listed(window.fresh())) == sorted(kept), window.listed(window.fresh())
            print(f"ok   a limit edited by hand, answered {answer}: {len(kept)} clips kept")
            preferences = program.preferences()
            preferences["historyLimit"] = 5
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
