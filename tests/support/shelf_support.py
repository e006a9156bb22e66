"""The running program's clothesline shelf as the shelf scripts drive it: a history and
groups seeded on disk, the shelf shown and hidden with its hot key, found on the X screen
and clicked at the places its layout log gives (its state file tells a click it has not
taken from one on its way), another program's window to return to."""

import base64
import json
import os
import re
import subprocess
import time
import uuid

from e2e_support import ProgramRun, act_until, wait_until

REFERENCE = 978307200  # 2001-01-01 in Unix time
SCREEN = (1280, 800)

GROUP = str(uuid.uuid4()).upper()
CLIPS = [
    # Newest first; each is (text, group).
    ("Quarterly numbers are ready for review", None),
    ("会议纪要：明天上午十点在三楼会议室讨论产品路线图", None),
    ("# 周报\n\n- 完成了剪贴板功能\n- **下一步**：晾衣架", GROUP),
    ("Remove me from the shelf", None),
    ("第五条：中文与 English 混排的卡片", None),
]
SHELF_NAME = "晾衣架 · Vastel"


class ShelfRun(ProgramRun):
    """The running program (started, logged and stopped as the clipboard test does)."""

    def __init__(self, root):
        super().__init__(root)
        self.env["QT_LOGGING_RULES"] = "app.vastel.clipboard.shelf.debug=true;app.vastel.clipboard.sticky.info=true"
        # The windows' state files, the shelf's beside them.
        self.env["VASTEL_TEST_UI_STATE"] = os.path.join(root, "state.json")
        self.shelf_state_path = os.path.join(root, "shelf-state.json")
        self.shots = os.environ.get("VASTEL_SCREENSHOT_DIR")
        self.target = None
        self.ids = {}
        self.shelf_id = None

    # Files.
    def seed(self, pinned=False):
        os.makedirs(os.path.dirname(self.history_path), mode=0o700, exist_ok=True)
        os.makedirs(os.path.dirname(self.preferences_path), mode=0o700, exist_ok=True)
        now = time.time() - REFERENCE
        items = []
        for index, (text, group) in enumerate(CLIPS):
            clip_id = self.ids.setdefault(text, str(uuid.uuid4()).upper())
            item = {"id": clip_id, "createdAt": now - 60 * (index + 1), "kind": "text", "text": text,
                    "source": "Editor", "pinned": False, "fingerprint": "%064x" % index}
            if group:
                item["groupID"] = group
            items.append(item)
        with open(self.history_path, "w", encoding="utf-8") as f:
            json.dump(items, f, ensure_ascii=False)
        groups = [{"id": GROUP, "name": "工作", "symbol": "folder", "color": "blue"}]
        preferences = {"hasOpened": True, "AppleLanguages": ["zh-Hans"], "shelfPinned": pinned,
                       "clipGroups": base64.b64encode(json.dumps(groups).encode()).decode()}
        with open(self.preferences_path, "w", encoding="utf-8") as f:
            json.dump(preferences, f)

    def start(self):
        self.shelf_id = None
        super().start()

    # The desktop.
    def run_tool(self, *arguments):
        result = subprocess.run(list(arguments), env=self.env, capture_output=True, text=True, timeout=10)
        return result.stdout.strip() if result.returncode == 0 else ""

    def click(self, x, y, button=1):
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=self.env, check=True, timeout=10)
        time.sleep(0.05)  # a hand's pause between arriving and pressing
        subprocess.run(["xdotool", "click", str(button)], env=self.env, check=True, timeout=10)

    def state(self):
        """What the shelf's state file says: whether it is on the screen, where its buttons
        and first cards are, its open menus, and when that was written."""
        try:
            with open(self.shelf_state_path, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return {}

    def click_until(self, point, done, what, button=1, tries=3, taken=None):
        """Clicks `point` (a place on the screen, or the name of a part of the shelf, clicked
        where the shelf's state says it is then) until `done()` answers, and returns that
        answer (clicked again as act_until does, once a state the shelf wrote 1.5 s after
        still shows nothing, and never once `taken()` tells the click arrived)."""
        where = (lambda: self.centre(point)) if isinstance(point, str) else (lambda: point)
        return act_until(lambda: self.click(*where(), button=button), done, lambda: self.state().get("written", 0), what,
                         "a click", tries, taken, shown=lambda: self.state().get("shown", []))

    def key_until(self, keys, done, what, tries=3):
        """Presses `keys` until `done()` answers, and returns that answer (pressed again as
        act_until does, once a state the shelf wrote 1.5 s after still shows nothing)."""
        return act_until(lambda: self.key(keys), done, lambda: self.state().get("written", 0), what, "the keys " + keys,
                         tries, shown=lambda: self.state().get("shown", []))

    def hide_with(self, keys):
        """Presses `keys` until the shelf has gone."""
        self.key_until(keys, lambda: self.shelf_window() is None, "the shelf to go")

    def stored(self, key):
        """A preference as the program stored it."""
        try:
            with open(self.preferences_path, encoding="utf-8") as f:
                return json.load(f).get(key)
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def key(self, keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", keys], env=self.env, check=True, timeout=10)

    def mouse(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=self.env, check=True, timeout=10)

    def active(self):
        return self.run_tool("xdotool", "getactivewindow")

    def geometry(self, window):
        text = self.run_tool("xdotool", "getwindowgeometry", window)
        position = re.search(r"Position: (-?\d+),(-?\d+)", text)
        size = re.search(r"Geometry: (\d+)x(\d+)", text)
        if not position or not size:
            return None
        return tuple(int(v) for v in position.groups() + size.groups())

    def frame_geometry(self, window):
        """The outer edge of a window and its window-manager frame (left, top, width, height)."""
        from Xlib import display

        d = display.Display(self.env["DISPLAY"])
        try:
            client = d.create_resource_object("window", int(window))
            geometry = client.get_geometry()
            origin = client.translate_coords(d.screen().root, 0, 0)
            extents = client.get_full_property(d.intern_atom("_NET_FRAME_EXTENTS"), 0)
            left, right, top, bottom = extents.value if extents else (0, 0, 0, 0)
            return (-origin.x - left, -origin.y - top, geometry.width + left + right, geometry.height + top + bottom)
        finally:
            d.close()

    def close_note(self, gone):
        """Closes the sticky note that has the keyboard through the window manager (Alt+F4)
        until `gone()`: it holds text, so the program asks first (titled "Vastel"), and the
        answer is "删除便签", with the keyboard on the question Tab from "取消" to it, Space."""
        questions = lambda: self.visible_windows("^Vastel$")  # noqa: E731
        question = self.key_until("alt+F4", lambda: (questions() or [None])[0], "the question before deleting the note")
        subprocess.run(["xdotool", "windowactivate", "--sync", question], env=self.env, check=True, timeout=10)
        wait_until(lambda: self.active() == question, 10, "the question to take the keyboard")
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab", "space"], env=self.env, check=True, timeout=10)
        wait_until(lambda: gone() and not questions(), 10, "the note to close")

    def visible_windows(self, name):
        # A window that goes away during the search (a toast closing) fails the whole
        # search; ask again.
        for _ in range(5):
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env,
                                    capture_output=True, text=True, timeout=10)
            if result.returncode == 0 or not result.stderr.strip():
                return result.stdout.split()
            time.sleep(0.05)
        return []

    def shelf_window(self):
        """The shelf's window while it is on screen. Found by name once, then asked
        directly, so that other windows coming and going (toasts) cannot disturb it."""
        if self.shelf_id is None:
            windows = self.visible_windows("^" + re.escape(SHELF_NAME) + "$")
            if not windows:
                return None
            self.shelf_id = windows[0]
        return self.shelf_id if self.is_viewable(self.shelf_id) else None

    def is_viewable(self, window):
        from Xlib import X, display, error

        d = display.Display(self.env["DISPLAY"])
        try:
            return d.create_resource_object("window", int(window)).get_attributes().map_state == X.IsViewable
        except error.XError:
            return False
        finally:
            d.close()

    def clipboard(self):
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env, capture_output=True,
                                timeout=10)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None

    def screenshot(self, name):
        if not self.shots:
            return
        import xshot

        os.makedirs(self.shots, exist_ok=True)
        xshot.settled()  # the hover animation ends
        xshot.grab(os.path.join(self.shots, name + ".png"))

    def logged_rects(self, pattern, after=0):
        """The screen rectangles logged since `after` characters of the log for lines
        whose name matches `pattern` (one group: the name), the last of each name."""
        found = re.findall(pattern + r" QRect\((-?\d+),(-?\d+) (\d+)x(\d+)\)", self.read_log()[after:])
        return {name: tuple(int(v) for v in rest) for name, *rest in found}

    def key_handled(self, keys, qt_key, what):
        """Presses `keys` and waits for the shelf's log of `qt_key` (Qt's key code): the
        command it was taken for."""
        logged = len(self.read_log())
        self.key(keys)
        pattern = r"key %x command (\d+) " % qt_key
        found = wait_until(lambda: re.search(pattern, self.read_log()[logged:]), 10, what)
        return int(found.group(1))

    # The commands of the shelf's key log that act on the card under the pointer.
    FAVORITE, STICKY, DELETE, PREVIEW = 7, 8, 11, 12

    def key_on_card(self, point, keys, qt_key, command, what):
        """Points at `point` (a card) and presses `keys` until the shelf takes them for
        `command`. Nothing reports the hover itself; a key pressed before the card saw
        the pointer is taken for nothing, and is pressed again with the pointer moved."""
        for nudge in range(3):
            self.mouse(point[0] + nudge, point[1])
            if self.key_handled(keys, qt_key, what) == command:
                return
        raise AssertionError("the shelf never took %s for the card under the pointer (%s)" % (keys, what))

    def centre(self, what):
        """The middle of a part of the shelf (a button, a card) where the shelf's state says
        it is now. The state is written once what waits to be laid out has been, and again
        when it moves; the layout logged a fixed time after the shelf showed was, on a
        loaded machine, 30 px left of where the buttons stood when clicked, and a click
        meant for the settings button opened the history window."""
        place = wait_until(lambda: self.state().get("places", {}).get(what), 10, "the place of the shelf's " + what)
        return place["x"] + place["w"] // 2, place["y"] + place["h"] // 2

    def open_target(self):
        """Another program's window, active. One opened by an earlier run is closed first:
        it would otherwise be the window that was active a moment before this one."""
        if getattr(self, "target_process", None):
            self.target_process.kill()
            self.target_process.wait()
            wait_until(lambda: not self.visible_windows("^pastehere$"), 10, "the earlier window to go")
        self.target_process = subprocess.Popen(["xmessage", "-name", "pastehere", "-geometry", "300x80+480+500",
                                                "Paste here"], env=self.env)
        windows = wait_until(lambda: self.visible_windows("^pastehere$"), 10, "the other window")
        # Its own window, once the window manager has given it the keyboard: whatever was
        # active a moment before is not the window a copy must return to.
        self.target = wait_until(lambda: self.active() if self.active() in windows else None, 10,
                               "the other window to be active")

    def show_shelf(self):
        logged = self.read_log().count("search button")
        self.key("ctrl+alt+space")
        window = wait_until(self.shelf_window, 10, "the shelf")
        # The layout of this showing, logged once it has settled.
        wait_until(lambda: self.read_log().count("search button") > logged, 10, "the shelf's layout")
        wait_until(lambda: self.active() == window, 10, "the shelf to take the keyboard")
        return window

    def wait_hidden(self):
        wait_until(lambda: self.shelf_window() is None, 10, "the shelf to go")
