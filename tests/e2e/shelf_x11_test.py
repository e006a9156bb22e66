"""The clothesline shelf in the running program, under Xvfb with openbox: Ctrl+Alt+Space
drops it at the top of the screen under the pointer at its documented size and takes
it away again; with another program's window active, Ctrl+1 puts the first shelf clip
on the clipboard, hides the shelf (not when pinned) and makes that window active again;
Escape ends the search and then hides; Tab and Shift+Tab walk the groups; Delete,
Ctrl+D and Ctrl+P (a sticky note) act on the card under the pointer; Space opens the text preview below
the shelf. With VASTEL_SCREENSHOT_DIR set, screenshots are kept there."""

import base64
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.environ.get("VASTEL_TEST_SUPPORT", os.path.join(HERE, "..", "support")))

from clipboard_history_test import Scenario as ProgramRun, on_private_display, stays_false, wait_for  # noqa: E402

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xmessage"]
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


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-shelf-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario(ProgramRun):
    """The running program (started, logged and stopped as the clipboard test does)."""

    def __init__(self, root):
        super().__init__(root)
        self.env["QT_LOGGING_RULES"] = "app.vastel.clipboard.shelf.debug=true;app.vastel.clipboard.sticky.info=true"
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
        time.sleep(0.05)
        subprocess.run(["xdotool", "click", str(button)], env=self.env, check=True, timeout=10)

    def click_until(self, point, done, what, button=1):
        """Clicks `point` until `done()` answers. On a loaded machine a click that arrives
        while the window manager is still settling a freshly shown window can be lost; a
        second click is what a person would do too."""
        for _ in range(3):
            self.click(*point, button=button)
            try:
                return wait_for(done, 4, what)
            except AssertionError:
                pass
        return wait_for(done, 4, what)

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
        time.sleep(0.4)  # the hover animation settles
        xshot.grab(os.path.join(self.shots, name + ".png"))

    def layout(self, what):
        """The last logged screen rectangle of a part of the shelf (x, y, width, height)."""
        found = re.findall(re.escape(what) + r" QRect\((-?\d+),(-?\d+) (\d+)x(\d+)\)", self.read_log())
        assert found, "no layout logged for " + what
        return tuple(int(v) for v in found[-1])

    def logged_rects(self, pattern, after=0):
        """The screen rectangles logged since `after` characters of the log for lines
        whose name matches `pattern` (one group: the name), the last of each name."""
        found = re.findall(pattern + r" QRect\((-?\d+),(-?\d+) (\d+)x(\d+)\)", self.read_log()[after:])
        return {name: tuple(int(v) for v in rest) for name, *rest in found}

    def centre(self, what):
        x, y, width, height = self.layout(what)
        return x + width // 2, y + height // 2

    def open_target(self):
        """Another program's window, active. One opened by an earlier run is closed first:
        it would otherwise be the window that was active a moment before this one."""
        if getattr(self, "target_process", None):
            self.target_process.kill()
            self.target_process.wait()
            wait_for(lambda: not self.visible_windows("^pastehere$"), 10, "the earlier window to go")
        self.target_process = subprocess.Popen(["xmessage", "-name", "pastehere", "-geometry", "300x80+480+500",
                                                "Paste here"], env=self.env)
        windows = wait_for(lambda: self.visible_windows("^pastehere$"), 10, "the other window")
        # Its own window, once the window manager has given it the keyboard: whatever was
        # active a moment before is not the window a copy must return to.
        self.target = wait_for(lambda: self.active() if self.active() in windows else None, 10,
                               "the other window to be active")

    def show_shelf(self):
        logged = self.read_log().count("search button")
        self.key("ctrl+alt+space")
        window = wait_for(self.shelf_window, 10, "the shelf")
        # The layout of this showing, logged once it has settled.
        wait_for(lambda: self.read_log().count("search button") > logged, 10, "the shelf's layout")
        wait_for(lambda: self.active() == window, 10, "the shelf to take the keyboard")
        return window

    def wait_hidden(self):
        wait_for(lambda: self.shelf_window() is None, 10, "the shelf to go")

    # The scenario.
    def run(self):
        self.seed()
        self.start()
        try:
            self.open_target()
            self.toggles_under_the_pointer()
            self.ctrl_digit_copies_and_returns()
            self.escape_search_then_hide()
            self.tab_walks_the_groups()
            self.hovered_card_keys()
            self.space_previews()
            self.stop()
            self.seed(pinned=True)
            self.start()
            self.pinned_shelf_stays()
            self.stop()
        except BaseException:
            print(self.read_log())
            raise
        finally:
            if self.process and self.process.poll() is None:
                self.process.kill()
            if getattr(self, "target_process", None):
                self.target_process.kill()

    def toggles_under_the_pointer(self):
        self.mouse(640, 400)
        window = self.show_shelf()
        x, y, width, height = self.geometry(window)
        # At most 1220 wide, centred, its top at the top of the screen, 281 high.
        assert (width, height) == (1220, 281), (width, height)
        assert (x, y) == ((SCREEN[0] - 1220) // 2, 0), (x, y)
        self.screenshot("shelf-light")
        self.key("ctrl+alt+space")
        self.wait_hidden()

    def ctrl_digit_copies_and_returns(self):
        wait_for(lambda: self.active() == self.target or None, 10, "the other window to be active")
        self.show_shelf()
        self.key("ctrl+1")
        wait_for(lambda: self.clipboard() == CLIPS[0][0], 10, "the first clip on the clipboard")
        self.wait_hidden()
        wait_for(lambda: self.active() == self.target, 10, "the other window to be active again")

    def escape_search_then_hide(self):
        window = self.show_shelf()
        x, y = self.centre("search button")
        opened = self.read_log().count("search open")
        self.mouse(x, y)
        time.sleep(0.2)
        subprocess.run(["xdotool", "click", "1"], env=self.env, check=True)
        wait_for(lambda: self.read_log().count("search open") > opened, 10, "the search to open")
        time.sleep(0.2)
        subprocess.run(["xdotool", "type", "--delay", "30", "English"], env=self.env, check=True)
        time.sleep(0.3)
        # Ctrl+1 goes to the field while typing: nothing is copied.
        copies = self.read_log().count(" command 5 ")
        self.key("ctrl+1")
        time.sleep(0.5)
        assert self.read_log().count(" command 5 ") == copies, "Ctrl+1 copied while typing"
        assert self.shelf_window() is not None
        self.screenshot("shelf-search")
        self.key("Escape")
        assert stays_false(lambda: self.shelf_window() is None, 0.8), "the first Escape hid the shelf"
        assert self.active() == window
        self.key("Escape")
        self.wait_hidden()

    def tab_walks_the_groups(self):
        self.show_shelf()
        self.key("Tab")
        time.sleep(0.3)
        self.key("ctrl+1")
        wait_for(lambda: self.clipboard() == CLIPS[2][0], 10, "the group's only clip on the clipboard")
        self.wait_hidden()
        # The group filter stays while the shelf is away; Shift+Tab goes back to all.
        self.show_shelf()
        self.key("shift+Tab")
        time.sleep(0.3)
        self.key("ctrl+2")
        wait_for(lambda: self.clipboard() == CLIPS[1][0], 10, "the second clip on the clipboard")
        self.wait_hidden()

    def hovered_card_keys(self):
        self.show_shelf()
        # Ctrl+D on the first card.
        self.mouse(*self.centre("card 0"))
        time.sleep(0.3)
        self.key("ctrl+d")
        first = self.ids[CLIPS[0][0]]
        wait_for(lambda: any(item["id"] == first and item.get("favorite") for item in self.history()), 10,
                 "the hovered clip to become a favourite")
        # Ctrl+P pins the second card as a sticky note, which comes up with the keyboard;
        # the shelf stays up behind it (a window of the program's own took the keyboard).
        self.mouse(*self.centre("card 1"))
        time.sleep(0.3)
        opened = self.read_log().count("note opened")
        self.key("ctrl+p")
        wait_for(lambda: self.read_log().count("note opened") > opened, 10, "a sticky note")
        note = wait_for(lambda: (self.visible_windows("^便签$") or [None])[0], 10, "the note's window")
        wait_for(lambda: self.active() == note, 10, "the note to take the keyboard")
        assert self.shelf_window() is not None
        self.screenshot("shelf-sticky-note")
        # The window manager's close deletes the note; the hot key puts the shelf away.
        self.key("alt+F4")
        wait_for(lambda: not self.visible_windows("^便签$"), 10, "the note to close")
        self.key("ctrl+alt+space")
        self.wait_hidden()
        # Delete on the fourth card.
        self.show_shelf()
        self.mouse(*self.centre("card 3"))
        time.sleep(0.3)
        self.key("Delete")
        doomed = self.ids[CLIPS[3][0]]
        wait_for(lambda: self.history() and all(item["id"] != doomed for item in self.history()), 10,
                 "the hovered clip to be deleted")
        self.screenshot("shelf-after-keys")
        self.key("Escape")
        self.wait_hidden()

    def space_previews(self):
        window = self.show_shelf()
        self.mouse(*self.centre("card 1"))
        time.sleep(0.3)
        self.key("space")
        preview = wait_for(lambda: (self.visible_windows("^全文预览 · ") or [None])[0], 10, "the preview")
        wait_for(lambda: self.active() == preview, 10, "the preview to take the keyboard")
        self.screenshot("shelf-preview")
        # Its frame, title bar included, 12 below the shelf's lower edge, centred.
        left, top, width, height = self.frame_geometry(preview)
        assert abs(top - (281 + 12)) <= 1, (left, top, width, height)
        assert abs(left - (SCREEN[0] - 720) // 2) <= 1, (left, top, width, height)
        self.key("space")
        wait_for(lambda: not self.visible_windows("^全文预览 · "), 10, "the preview to close")
        wait_for(lambda: self.active() == window, 10, "the shelf to take the keyboard back")
        self.key("Escape")
        self.wait_hidden()

    def pinned_shelf_stays(self):
        self.open_target()
        self.mouse(640, 400)
        window = self.show_shelf()
        self.key("ctrl+3")
        wait_for(lambda: self.clipboard() == CLIPS[2][0], 10, "the third clip on the clipboard")
        wait_for(lambda: self.active() == self.target, 10, "the other window to be active again")
        assert stays_false(lambda: self.shelf_window() is None, 1.0), "the pinned shelf went away"
        self.screenshot("shelf-pinned")
        # The hot key still takes it away.
        self.key("ctrl+alt+space")
        self.wait_hidden()
        assert window


if __name__ == "__main__":
    sys.exit(main())
