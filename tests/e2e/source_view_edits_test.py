"""Edits typed into a clip's source in the running program's history window, under Xvfb
with openbox, driven with xdotool, are never thrown away by a click on another clip (they
used to be: "另存为新条目" went and the text was the stored one again). Back on the clip,
its source shows the edit where it was typed, with "另存为新条目" offered; saved, it is a
clip of its own. An edit left on a clip the user clicked away from is asked about when
the program is quit with Ctrl+Q (naming "记录“beta note”"), and "保存" stores it before the end.
A SIGTERM keeps such an edit as a text file in the data folder."""

import glob
import hashlib
import json
import os
import signal
import sys
import tempfile
import time
import uuid

from e2e_support import REFERENCE_EPOCH, on_private_display, wait_until
from history_window_support import Program, Window

NEEDED = ["Xvfb", "openbox", "xdotool"]
TEXTS = ["alpha note", "beta note", "gamma note"]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-source-edits-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def history():
    now = time.time() - REFERENCE_EPOCH
    return [{"id": str(uuid.uuid4()).upper(), "createdAt": now - 60 * (n + 1), "kind": "text", "text": text,
             "source": "Editor", "pinned": False, "fingerprint": hashlib.sha256(text.encode()).hexdigest()}
            for n, text in enumerate(TEXTS)]


class Scenario:
    def __init__(self, root):
        self.root = root
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        os.makedirs(os.path.dirname(self.program.history_path), mode=0o700, exist_ok=True)
        with open(self.program.history_path, "w") as f:
            json.dump(history(), f)
        self.window = Window(self.program)

    def run(self):
        p = self.program
        try:
            p.start("--show-history")
            self.window.wait(lambda s: s["window"]["visible"] and len(s["list"]) == 3, "the three clips listed", 20)
            self.kept_across_clicks()
            self.asked_at_the_quit()
            self.kept_at_a_signal()
        except BaseException:
            print(p.read_log())
            print("the window's last state:", json.dumps(self.window.state(), ensure_ascii=False)[:4000])
            raise
        finally:
            p.stop()

    def select(self, text):
        w = self.window
        clip = self.program.clip_by_text(text)
        w.select_row(text)
        return w.wait(lambda s: w.selected(s) == clip["id"] and s["detail"]["id"] == clip["id"]
                      and s["detail"]["applied"] > 0, "the clip " + text + " shown")

    def edit(self, text, typed):
        w = self.window
        state = self.select(text)
        w.click_until(lambda s: w.control("sourceModeButton", s),
                      lambda s: s["detail"]["mode"] == "source" and w.control("sourceEditor", s)["visible"],
                      "the source of " + text)
        w.type_into(lambda s: w.control("sourceEditor", s), typed, "the source of " + text, replace=False)
        return w.wait(lambda s: s["detail"]["edited"] and w.control("saveEditedButton", s)["visible"]
                      and w.control("sourceEditor", s)["text"] == text + typed, "the edit of " + text)

    def kept_across_clicks(self):
        w, p = self.window, self.program
        self.edit("alpha note", " + more")
        # Another clip: its own text, nothing edited there.
        state = self.select("beta note")
        assert not state["detail"]["edited"] and state["detail"]["mode"] == "preview", state["detail"]
        assert not w.control("saveEditedButton", state)["visible"]
        # Back: the edit where it was typed, offered for saving.
        state = self.select("alpha note")
        state = w.wait(lambda s: s["detail"]["mode"] == "source" and s["detail"]["edited"]
                       and w.control("sourceEditor", s)["text"] == "alpha note + more"
                       and w.control("saveEditedButton", s)["visible"], "the edit back with its clip")
        p.shot("source-edit-kept")
        w.click_until(lambda s: w.control("saveEditedButton", s), lambda s: p.history()[0].get("text") == "alpha note + more",
                      "the edit saved as a clip")
        assert p.clip_by_text("alpha note"), "the original stays"
        # Saved, the clip holds no edit any more.
        state = self.select("alpha note")
        assert not state["detail"]["edited"] and state["detail"]["mode"] == "preview", state["detail"]

    def asked_at_the_quit(self):
        w, p = self.window, self.program
        self.edit("beta note", " draft")
        self.select("gamma note")
        w.key_until("ctrl+q", lambda s: s["alert"].get("name") == "unsavedEditsQuitQuestion", "the quit's question")
        state = w.wait(lambda s: s["alert"].get("name") == "unsavedEditsQuitQuestion"
                       and all("x" in b for b in s["alert"]["buttons"]), "the quit's question")
        assert "· 记录“beta note”\n" in state["alert"]["informative"], state["alert"]
        p.shot("source-edit-quit-question")
        w.answer_to_end("unsavedEditsQuitQuestion", "保存")
        assert p.process.wait(15) == 0
        p.log.close()
        assert p.clip_by_text("beta note draft"), [c["text"] for c in p.history()]

    def kept_at_a_signal(self):
        w, p = self.window, self.program
        p.start("--show-history")
        w.wait(lambda s: s["window"]["visible"] and len(s["list"]) == 5, "the five clips listed", 20)
        self.edit("gamma note", " unsaved")
        self.select("beta note")
        p.process.send_signal(signal.SIGTERM)
        assert p.process.wait(15) == 0
        p.log.close()
        (kept,) = glob.glob(os.path.join(self.root, "data", "Vastel", "unsaved-clip-edits-*.txt"))
        with open(kept, encoding="utf-8") as f:
            assert f.read() == "gamma note unsaved\n"
        assert not p.clip_by_text("gamma note unsaved")


if __name__ == "__main__":
    sys.exit(main())
