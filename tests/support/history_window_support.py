"""The running program's history window, driven as a user drives it: xdotool moves the
pointer, clicks and types on the real window under Xvfb with openbox. Where the controls
are, and what the window shows, is read from the state file the window writes when
VASTEL_TEST_UI_STATE names one. Shared by the history window's end-to-end tests."""

import base64
import json
import os
import signal
import struct
import subprocess
import time
import zlib

import xshot
from e2e_support import wait_until


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) \
        + chunk(b"IEND", b"")


def screenshot(path, display_name=None):
    """The whole X screen (of $DISPLAY unless named) as a PNG file."""
    from Xlib import X, display

    d = display.Display(display_name)
    root = d.screen().root
    geometry = root.get_geometry()
    width, height = geometry.width, geometry.height
    data = root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data
    rows = []
    for r in range(height):
        line = data[r * width * 4:(r + 1) * width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(b"\x00" + bytes(rgb))
    d.close()
    with open(path, "wb") as f:
        f.write(png(width, height, rows))


def visible_windows(env, name):
    """The ids of the visible windows whose title matches `name` on the display of `env`.
    A window that goes away during the search (a toast closing) fails the whole search,
    so it is asked again."""
    for _ in range(5):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env,
                                capture_output=True, text=True, timeout=10)
        if result.returncode == 0 or not result.stderr.strip():
            return result.stdout.split()
        time.sleep(0.05)
    return []


class Program:
    """Vastel with its files in a private folder, its window state in state.json."""

    def __init__(self, root, preferences):
        self.root = root
        self.env = dict(os.environ)
        for name in ("data", "config", "home", "runtime", "files", "office"):
            os.makedirs(os.path.join(root, name), mode=0o700, exist_ok=True)
        self.state_path = os.path.join(root, "state.json")
        self.env.update(XDG_DATA_HOME=os.path.join(root, "data"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                        HOME=os.path.join(root, "home"), XDG_RUNTIME_DIR=os.path.join(root, "runtime"),
                        VASTEL_TEST_UI_STATE=self.state_path, LC_ALL="C.UTF-8")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # no file manager of the real session
        self.history_path = os.path.join(root, "data", "Vastel", "history.json")
        self.preferences_path = os.path.join(root, "config", "Vastel", "preferences.json")
        os.makedirs(os.path.dirname(self.preferences_path), mode=0o700, exist_ok=True)
        with open(self.preferences_path, "w") as f:
            json.dump(preferences, f)
        self.process = None
        self.log_path = os.path.join(root, "vastel.log")
        self.shots = os.environ.get("VASTEL_E2E_SHOTS")

    def start(self, *arguments):
        self.log = open(self.log_path, "a")
        self.process = subprocess.Popen([os.environ["VASTEL_BIN"], *arguments], env=self.env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        wait_until(lambda: "launched" in self.read_log() or self.process.poll() is not None, 30, "the launch")
        assert self.process.poll() is None, "vastel ended at start:\n" + self.read_log()

    def read_log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                assert self.process.wait(20) == 0, "vastel did not end cleanly"
            finally:
                if self.process.poll() is None:
                    self.process.kill()
        self.log.close()

    def shot(self, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            xshot.settled()
            screenshot(os.path.join(self.shots, name + ".png"))

    # Files.
    def history(self):
        try:
            with open(self.history_path, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return []

    def clip_by_text(self, text):
        for clip in self.history():
            if clip.get("text") == text:
                return clip
        return None

    def preferences(self):
        try:
            with open(self.preferences_path, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return {}

    def groups(self):
        stored = self.preferences().get("clipGroups")
        return json.loads(base64.b64decode(stored)) if stored else []

    # The clipboard.
    def copy(self, data, target=None):
        command = ["xclip", "-selection", "clipboard", "-i"]
        if target:
            command += ["-t", target]
        subprocess.run(command, input=data, env=self.env, check=True, timeout=10, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def clipboard(self, target):
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target], env=self.env,
                                capture_output=True, timeout=10)
        return result.stdout if result.returncode == 0 else None


def save_word_export(window, program, typed, shot=None):
    """Asks the history window for a Word export of the selected clip and types `typed`
    into the save dialog's name field."""
    w, p = window, program
    # On a machine busy with other tests a click can be lost, or Qt's dialog slow to
    # show: click again while none shows (a second export of the format only brings
    # the running one forward).
    for attempt in range(3):
        w.click(w.control("exportDocxButton", w.fresh()))
        try:
            dialog = wait_until(lambda: visible_windows(p.env, "^导出 Word 文档$"), 15, "the save dialog")[0]
            break
        except AssertionError:
            if attempt == 2:
                raise
    subprocess.run(["xdotool", "windowactivate", "--sync", dialog], env=p.env, timeout=10)
    if shot:
        p.shot(shot)
    # The dialog's name field has the keyboard and holds the suggested name.
    w.key("ctrl+a")
    w.type(typed)
    w.key("Return")
    wait_until(lambda: not visible_windows(p.env, "^导出 Word 文档$"), 10, "the dialog closed")


class Window:
    """The history window as its state file describes it, and a user's hands on it."""

    def __init__(self, program):
        self.program = program
        self.env = program.env

    def state(self):
        try:
            with open(self.program.state_path, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return {}

    def wait(self, condition, what, timeout=10):
        def check():
            state = self.state()
            try:
                return state if state and condition(state) else None
            except (KeyError, IndexError, TypeError):
                return None
        try:
            return wait_until(check, timeout, what)
        except AssertionError:
            print("the window's last state:", json.dumps(self.state(), ensure_ascii=False)[:4000])
            raise

    def longest_pause(self, seconds):
        """The longest time in ms between two writes of the state file (from the main
        thread, every tenth of a second) over `seconds`: how long the program stood still."""
        last, longest, started = None, 0, time.monotonic()
        while time.monotonic() - started < seconds:
            written = self.state().get("written")
            if written and written != last:
                if last:
                    longest = max(longest, written - last)
                last = written
            time.sleep(0.02)
        if last is None:
            return seconds * 1000
        # Still standing at the end counts too.
        return max(longest, time.time() * 1000 - last)

    def fresh(self):
        """A state written after this call: what the window shows now."""
        now = time.time() * 1000
        return self.wait(lambda s: s.get("written", 0) > now, "a fresh window state", 5)

    # What it shows.
    def listed(self, state=None):
        return [row["title"] for row in (state or self.state())["list"]]

    def row(self, title, state=None):
        for row in (state or self.state())["list"]:
            if row["title"] == title:
                return row
        raise AssertionError("no row %r in %r" % (title, self.listed(state)))

    def sidebar_row(self, tag, state=None):
        for row in (state or self.state())["sidebar"]:
            if row["tag"] == tag:
                return row
        raise AssertionError("no sidebar row " + tag)

    def selected(self, state=None):
        return (state or self.state()).get("selected")

    def control(self, name, state=None):
        return (state or self.state())["detail"]["controls"][name]

    def menu_entry(self, text, state=None):
        for menu in reversed((state or self.state()).get("menus", [])):
            for entry in menu["entries"]:
                if entry["text"] == text:
                    return entry
        return None

    def allowed_actions(self, window):
        """What the window manager lets the user do with the X window `window`."""
        result = subprocess.run(["xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS"], env=self.env,
                                capture_output=True, text=True, timeout=10)
        if result.returncode != 0 or "=" not in result.stdout:
            return set()
        return {name.strip() for name in result.stdout.split("=", 1)[1].split(",")}

    def motif_hints(self, window):
        """The flags, functions and decorations the X window `window` asks for (_MOTIF_WM_HINTS)."""
        result = subprocess.run(["xprop", "-id", str(window), "_MOTIF_WM_HINTS"], env=self.env, capture_output=True,
                                text=True, timeout=10)
        assert result.returncode == 0 and "=" in result.stdout, result
        values = [int(value.strip(), 16) for value in result.stdout.split("=", 1)[1].split(",")]
        return values[0], values[1], values[2]

    def active_window(self):
        """The X window the window manager gave the keyboard (decimal, as the state names windows)."""
        result = subprocess.run(["xdotool", "getactivewindow"], env=self.env, capture_output=True, text=True,
                                timeout=10)
        return result.stdout.strip()

    # A user's hands.
    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True, timeout=10)

    def move(self, rect, dx=None):
        x = rect["x"] + (dx if dx is not None else rect["w"] // 2)
        y = rect["y"] + rect["h"] // 2
        self.xdotool("mousemove", str(x), str(y))

    def click(self, rect, button=1, dx=None):
        self.move(rect, dx)
        time.sleep(0.05)  # a hand's pause between arriving and pressing
        self.xdotool("click", str(button))

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    def choose(self, text, what=None):
        """Clicks the entry of the open menu (or submenu) that reads `text`."""
        entry = self.wait(lambda s: self.menu_entry(text, s), what or "the menu entry " + text)
        entry = self.menu_entry(text, entry)
        assert entry["enabled"], "the entry %s is disabled" % text
        self.click(entry)

    def choose_more(self, text):
        """Opens the detail's "更多导出" menu and clicks its entry `text`. A click that lands
        while the window is still being activated can be lost: the menu is asked for
        again until it shows."""
        for attempt in range(4):
            button = self.wait(lambda s: self.control("moreExportButton", s)["enabled"], "the 更多导出 button", 20)
            self.click(self.control("moreExportButton", button))
            try:
                self.wait(lambda s: self.menu_entry(text, s), "the menu entry " + text, 5)
                break
            except AssertionError:
                if attempt == 3:
                    raise
                self.key("Escape")
        self.choose(text)


def office_rows(root, source, arguments, env):
    """The first sheet's rows of `source` as LibreOffice Calc reads it (converted to
    XLSX with a private profile, then read with openpyxl), trailing empty cells dropped."""
    import openpyxl

    out = os.path.join(root, "office", "out")
    subprocess.run(["soffice", "--headless", "--norestore",
                    "-env:UserInstallation=file://" + os.path.join(root, "office", "profile")]
                   + arguments + ["--convert-to", "xlsx", "--outdir", out, source], env=env, check=True, timeout=180,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = os.path.join(out, os.path.splitext(os.path.basename(source))[0] + ".xlsx")
    assert os.path.exists(result), "LibreOffice wrote nothing for " + source
    rows = []
    for row in openpyxl.load_workbook(result).active.iter_rows(values_only=True):
        cells = ["" if value is None else str(value) for value in row]
        while cells and cells[-1] == "":
            cells.pop()
        rows.append(cells)
    return rows
