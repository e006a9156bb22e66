"""What the history sync end-to-end tests share: computers (a running program with its own
files, on its own display) around one shared folder, and that folder as a reader outside
the program sees it."""

import hashlib
import json
import os
import signal
import time
import uuid

from ai_support import is_warning
from e2e_support import wait_until
from history_window_support import Program, Window, screenshot
from settings_window_support import SettingsWindow

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]
INTERVAL_MS = "400"
REFERENCE_EPOCH = 978307200  # 2001-01-01 in Unix seconds


def text_clip(text, age=0.0):
    """A clip as another computer's Vastel writes it."""
    return {"id": str(uuid.uuid4()).upper(), "createdAt": time.time() - REFERENCE_EPOCH - age, "kind": "text",
            "text": text, "source": "Editor", "pinned": False,
            "fingerprint": hashlib.sha256(text.encode("utf-8")).hexdigest()}


class Computer:
    """One running Vastel with its history window, on its own display."""

    def __init__(self, root, name, shared, display=None, language="zh-Hans", extra_env=None):
        self.name = name
        preferences = {"hasOpened": True, "AppleLanguages": [language], "iCloudSync": True, "syncFolder": shared}
        self.program = Program(os.path.join(root, name), preferences)
        if display:
            self.program.env["DISPLAY"] = display
        self.program.env["VASTEL_TEST_SYNC_INTERVAL_MS"] = INTERVAL_MS
        self.program.env.update(extra_env or {})
        self.window = Window(self.program)
        self.settings = SettingsWindow(self.program)

    def start(self, *arguments):
        # A start after an earlier run: only what this run writes counts.
        open(self.program.log_path, "w").close()
        self.program.process = None
        self.program.start("--show-history", *arguments)
        self.window.wait(lambda s: s["window"]["visible"], self.name + "'s history window")

    def set_preferences(self, **values):
        """Changes preferences.json while the program is stopped."""
        preferences = self.program.preferences()
        preferences.update(values)
        with open(self.program.preferences_path, "w") as f:
            json.dump(preferences, f)

    def passes(self):
        """The sync passes that ended since the history window was made, as the program says."""
        return self.window.state().get("syncPasses", 0)

    def wait_passes(self, count=2, timeout=15):
        """Waits for `count` more passes to end. With two, a pass that started before the call
        (which may still write) has ended, and so has one that started after it."""
        start = self.passes()
        wait_until(lambda: self.passes() >= start + count, timeout, "%d more passes of %s" % (count, self.name))

    def wait_history_written(self, timeout=15):
        """Waits for two passes and then until history.json holds the clips the window lists:
        the write of what those passes brought has landed."""
        self.wait_passes(2, timeout)

        def written():
            listed = {clip["id"] for clip in self.window.state().get("list", [])}
            return listed == {clip["id"] for clip in self.program.history()}
        wait_until(written, timeout, "%s's history.json holding what its window lists" % self.name)

    def sync_status(self):
        return self.settings.state().get("controls", {}).get("syncStatus", {}).get("text", "")

    def marks(self, text):
        """"text", "text*" when pinned, "text+" when a favourite, from history.json."""
        clip = self.clip(text) or {}
        return text + ("*" if clip.get("pinned") else "") + ("+" if clip.get("favorite") else "")

    def texts(self):
        return [clip.get("text") for clip in self.program.history()]

    def clip(self, text):
        return self.program.clip_by_text(text)

    def copy(self, text):
        self.program.copy(text.encode("utf-8"))
        wait_until(lambda: self.clip(text), 10, "the copy in %s's history.json" % self.name)

    def shot(self, name):
        shots = os.environ.get("VASTEL_E2E_SHOTS")
        if not shots:
            return
        import xshot

        os.makedirs(shots, exist_ok=True)
        display = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = self.program.env["DISPLAY"]
        try:
            xshot.settled()
            screenshot(os.path.join(shots, name + ".png"))
        finally:
            os.environ["DISPLAY"] = display

    def banner_pixels(self):
        """How many pixels of the sync banner are drawn in its orange (the text)."""
        from Xlib import X, display

        rect = self.window.state()["syncBannerControl"]
        d = display.Display(self.program.env["DISPLAY"])
        try:
            data = d.screen().root.get_image(rect["x"], rect["y"], rect["w"], rect["h"], X.ZPixmap, 0xFFFFFFFF).data
        finally:
            d.close()
        orange = 0
        for i in range(0, len(data) - 3, 4):
            blue, green, red = data[i], data[i + 1], data[i + 2]
            if is_warning((red, green, blue)):
                orange += 1
        return orange

    def kill(self):
        self.program.process.send_signal(signal.SIGKILL)
        self.program.process.wait(10)
        self.program.log.close()


class SharedFolderScenario:
    """Computer a on this display and b on `second_display`, both syncing through one folder."""

    def __init__(self, root, second_display):
        self.root = root
        self.shared = os.path.join(root, "Nextcloud")
        # Both start with sync on and the folder named in their preferences, as after a
        # choice in an earlier run: the program makes "Vastel" only right after the user
        # chooses the folder, so it is there already, as that earlier run left it.
        os.makedirs(os.path.join(self.shared, "Vastel"))
        self.shared_file = os.path.join(self.shared, "Vastel", "history.json")
        self.hold = os.path.join(root, "hold")
        self.second_display = second_display
        self.a = Computer(root, "a", self.shared, extra_env={"VASTEL_TEST_SYNC_HOLD": self.hold})
        self.b = Computer(root, "b", self.shared, display=second_display)

    # The shared file as a reader outside the program sees it.
    def payload(self):
        try:
            with open(self.shared_file, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def shared_texts(self):
        payload = self.payload()
        return [clip.get("text") for clip in payload["items"]] if payload else []

    def replace_shared(self, data):
        """What a sync tool does: the new version written aside, then renamed over."""
        incoming = self.shared_file + ".incoming"
        with open(incoming, "wb") as f:
            f.write(data)
        os.rename(incoming, self.shared_file)
