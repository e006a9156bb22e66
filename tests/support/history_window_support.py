"""The running program's history window, driven as a user drives it: xdotool moves the
pointer, clicks and types on the real window under Xvfb with openbox. Where the controls
are, and what the window shows, is read from the state file the window writes when
VASTEL_TEST_UI_STATE names one. Shared by the history window's end-to-end tests."""

import json
import os
import subprocess
import time

import xshot
from e2e_support import ProgramRun, act_until, wait_until


def screenshot(path, display_name=None):
    """The whole X screen (of $DISPLAY unless named) as a PNG file."""
    xshot.grab(path, display_name=display_name)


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


class Program(ProgramRun):
    """Vastel with its files in a private folder, its window state in state.json."""

    def __init__(self, root, preferences):
        super().__init__(root, preferences)
        self.state_path = os.path.join(root, "state.json")
        self.env["VASTEL_TEST_UI_STATE"] = self.state_path
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # no file manager of the real session
        self.shots = os.environ.get("VASTEL_E2E_SHOTS")

    def shot(self, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            xshot.settled()
            screenshot(os.path.join(self.shots, name + ".png"))


def save_word_export(window, program, typed, shot=None):
    """Asks the history window for a Word export of the selected clip and answers the
    save dialog with `typed`."""
    window.begin_export("exportDocxButton", "the Word export begun")
    window.answer_file_dialog("导出 Word 文档", typed, shot=shot and (lambda: program.shot(shot)))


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

    def showing(self, condition):
        """A question for wait_until: the state when it meets `condition`, else None (a
        state without what `condition` reads meets nothing)."""
        def check():
            state = self.state()
            try:
                return state if state and condition(state) else None
            except (KeyError, IndexError, TypeError):
                return None
        return check

    def with_last_state(self, waiting):
        """What `waiting()` gives; where it times out, the window's last state is printed."""
        try:
            return waiting()
        except AssertionError:
            print("the window's last state:", json.dumps(self.state(), ensure_ascii=False)[:4000])
            raise

    def shown_windows(self):
        """The titles of the windows the program shows, some perhaps not yet mapped."""
        return self.state().get("shown", [])

    def wait(self, condition, what, timeout=10):
        return self.with_last_state(lambda: wait_until(self.showing(condition), timeout, what))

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

    def usable(self, find, what, timeout=20):
        """The place `find` reads from the state once a click there can act: the control
        on the screen and enabled, where the state says so of it."""
        def ready(state):
            place = find(state)
            return place and "x" in place and place.get("visible", True) and place.get("enabled", True)
        return find(self.wait(ready, what, timeout))

    def click_until(self, find, shown, what, tries=3, **where):
        """Clicks the place `find` reads from the state, once the control there can take
        it, until the window shows `shown`. A click is given again, as a person would, only
        once a state the program wrote well after it still shows nothing of it, so a click
        that was merely slow to arrive never acts twice; each time at the place the state
        names then."""
        return self.until(lambda: self.click(self.usable(find, what + ": the control to click"), **where), shown, what,
                          "a click", tries)

    def key_until(self, keys, shown, what, tries=3):
        """Presses `keys` (one after the other) until the window shows `shown`, again only
        once a state the program wrote well after them still shows nothing of them, as
        click_until clicks."""
        keys = [keys] if isinstance(keys, str) else list(keys)
        return self.until(lambda: self.key(*keys), shown, what, "the keys " + "+".join(keys), tries)

    def until(self, act, shown, what, acting, tries):
        """The state once `act` (done again as act_until does) has the window show `shown`."""
        return self.with_last_state(lambda: act_until(act, self.showing(shown), lambda: self.state().get("written", 0), what,
                                                      acting, tries, shown=self.shown_windows))

    def select_row(self, title, timeout=30):
        """Clicks the list's row `title` until it is the selected clip; that state."""
        state = self.wait(lambda s: any(r["title"] == title and "rect" in r for r in s["list"]), "the row " + title,
                          timeout)
        clip = self.row(title, state)["id"]
        return self.click_until(lambda s: self.row(title, s)["rect"], lambda s: self.selected(s) == clip,
                                "the row %s selected" % title, dx=60)

    def star(self, title):
        """Clicks the star of the list's row `title` until the window shows its mark turned
        over (given or taken off); that state."""
        starred = self.row(title, self.fresh())["favorite"]

        def turned(state):
            rows = [row for row in state["list"] if row["title"] == title]
            # Listed among the favourites only, it goes when the star does.
            return rows[0]["favorite"] != starred if rows else starred

        return self.click_until(lambda s: self.row(title, s)["star"], turned,
                                "the star of %s %s" % (title, "taken off" if starred else "given"))

    def begin_export(self, button, what):
        """Clicks the detail's export button `button` until the export has begun: the
        button then waits for it (a second click would only bring the running export
        forward, so none is given while the first may still arrive)."""
        return self.click_until(lambda s: self.control(button, s), lambda s: not self.control(button, s)["enabled"], what)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    def type_into(self, find, text, what, replace=True, exact=True, tries=3):
        """Types `text` into the field `find` reads from the state (over what it holds, or
        at its end when not `replace`), once the field has the keyboard: it is clicked
        until the state says so (keys typed before a click has arrived go to the field
        that had the keyboard). Where the field shows what is typed as typed (`exact`),
        the state once it holds what was meant: one replaced whole is typed again while
        it holds something else, as a person corrects what they see."""
        def held(field):
            return field.get("text", field.get("length"))

        field = self.usable(find, what)
        if not field.get("focus"):
            field = find(self.click_until(find, lambda s: find(s).get("focus"), what + " with the keyboard"))
        before = held(field)
        # A masked field tells only its length.
        if isinstance(before, str):
            want = text if replace else before + text
        else:
            want = len(text) if replace else before + len(text)
        tries = tries if replace and exact else 1
        for attempt in range(1, tries + 1):
            if replace:
                self.key("ctrl+a", *([] if text else ["BackSpace"]))
            else:
                self.key("ctrl+End")
            if text:
                self.type(text)
            if not exact:
                return self.state()
            try:
                return self.wait(lambda s: find(s)["focus"] and held(find(s)) == want, what + " holding " + repr(text))
            except AssertionError:
                if attempt == tries:
                    raise
                print("%s held something else; typing it again" % what)

    def answer_file_dialog(self, title, path, timeout=60, shot=None):
        """Answers the save or open dialog `title` with `path`, typed into its name field
        once that has the keyboard, with Return once the field holds all of it (`shot`
        called just before). The state once that dialog has gone."""
        def field(state):
            return state["dialog"]["controls"]["fileNameEdit"] if state["dialog"].get("title") == title else None

        window = self.wait(lambda s: field(s) and field(s)["visible"], "the dialog " + title, timeout)["dialog"]["window"]
        self.type_into(field, path, "the name field of " + title)
        if shot:
            shot()
        self.key("Return")
        return self.wait(lambda s: s["dialog"].get("window") != window, "the dialog %s closed" % title, 20)

    def button(self, state, text):
        for button in state["alert"]["buttons"]:
            if button["text"] == text:
                return button
        raise AssertionError("no button %s in %r" % (text, state["alert"]))

    def question(self, alert):
        """The state once the question `alert` is up with its buttons in place: it is
        named in the state file before the window manager has shown it, when its buttons
        have no place on the screen yet."""
        return self.wait(lambda s: s["alert"].get("name") == alert
                         and all("x" in button for button in s["alert"]["buttons"]), "the question " + alert)

    def answer(self, alert, text):
        """Clicks `text` on the question `alert` until the question has gone. One that has
        just come up may still be moved into place by the window manager after its place
        was read, so each click is made where the state names the button then."""
        self.answering(alert, text, lambda: False)

    def answer_to_end(self, alert, text):
        """Clicks `text` on the question `alert`, whose answer ends the program, until the
        question has gone or the program has ended (its end leaves the question named in
        the state file); waiting for the end is the caller's."""
        self.answering(alert, text, lambda: self.program.process.poll() is not None)

    def answering(self, alert, text, ended):
        self.question(alert)

        def answered():
            state = self.state()
            return ended() or (state and state["alert"].get("name") != alert)

        def click():
            state = self.state()
            if not ended() and state.get("alert", {}).get("name") == alert:
                self.click(self.button(state, text))

        self.with_last_state(lambda: act_until(click, answered, lambda: self.state().get("written", 0),
                                               "the answer %s to %s" % (text, alert), "a click"))

    def choose(self, text, what=None):
        """Clicks the entry of the open menu (or submenu) that reads `text` until the menu
        has taken the click: closed, or for an entry that opens a submenu, that submenu
        open. The state then."""
        state = self.wait(lambda s: self.menu_entry(text, s), what or "the menu entry " + text)
        entry = self.menu_entry(text, state)
        assert entry["enabled"], "the entry %s is disabled" % text
        if entry.get("submenu"):
            depth = len(state["menus"])
            taken = lambda s: len(s["menus"]) > depth  # noqa: E731
        else:
            taken = lambda s: not self.menu_entry(text, s)  # noqa: E731
        return self.click_until(lambda s: self.menu_entry(text, s), taken, (what or "the menu entry " + text) + " taken")

    def row_menu(self, title, text):
        """Opens the menu of the list's row `title` with a right click and clicks its entry
        `text`."""
        self.click_until(lambda s: self.row(title, s)["rect"], lambda s: self.menu_entry(text, s), "the menu entry " + text,
                         button=3, dx=60)
        self.choose(text)

    def choose_more(self, text):
        """Opens the detail's "更多导出" menu and clicks its entry `text`."""
        self.click_until(lambda s: self.control("moreExportButton", s), lambda s: self.menu_entry(text, s),
                         "the menu entry " + text)
        self.choose(text)
