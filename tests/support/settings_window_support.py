"""The running program's settings window as its state file describes it (written beside
the history window's when VASTEL_TEST_UI_STATE names one), and a user's hands on it."""

import json
import os
import time

from e2e_support import wait_until
from history_window_support import Window

PAGES = [("overview", "概览"), ("general", "通用"), ("capture", "类型"), ("appearance", "外观"),
         ("export", "导出"), ("shortcuts", "快捷键"), ("ai", "智能"), ("ocr", "OCR"), ("privacy", "隐私"),
         ("sync", "同步"), ("about", "关于")]


def turnable(state):
    """What each pop-up, slider and stepper of the page, and of the editor or dialog open
    over it, holds (beside its entries or range): all a turn of the wheel over one could
    change."""
    held = {}
    for part, controls in (("page", state.get("controls")), ("editor", (state.get("editor") or {}).get("controls")),
                           ("dialog", (state.get("dialog") or {}).get("controls"))):
        for name, entry in (controls or {}).items():
            if "items" in entry:
                held[part, name] = (tuple(entry["items"]), entry.get("index"))
            elif "maximum" in entry:
                held[part, name] = (entry["maximum"], entry.get("value"))
            elif entry.get("stepper"):
                held[part, name] = (None, entry.get("text"))
    return held


def unchanged_by_the_wheel(before, state, what):
    """Fails where a control shown both before the wheel turned and in `state` holds
    something else now among the same entries or range (a pop-up whose entries were
    filled in the meantime was changed by no wheel)."""
    now = turnable(state)
    changed = {"%s %s" % key: (before[key][1], now[key][1]) for key in before.keys() & now.keys()
               if before[key][0] == now[key][0] and before[key][1] != now[key][1]}
    assert not changed, "scrolling to %s changed %r" % (what, changed)


class SettingsWindow(Window):
    """The settings window as its state file (beside the history window's) describes it."""

    def __init__(self, program):
        super().__init__(program)
        self.path = os.path.join(os.path.dirname(program.state_path), "settings-" + os.path.basename(program.state_path))

    def state(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return {}

    def control(self, name, state=None):
        """The named control of the page, scrolled into sight first (with the wheel, as a
        user scrolls a long page)."""
        return self.in_sight(lambda state: state["controls"][name], "the control " + name)

    def click_control(self, name, shown, what):
        """Clicks the page's control `name`, scrolled into sight first, until the window
        shows `shown` (see Window.click_until); that state."""
        self.control(name)
        return self.click_until(lambda state: state["controls"][name], shown, what)

    def click_in(self, part, name, shown, what):
        """Clicks the control `name` of the template editor ("editor") or the style sheet
        ("dialog"), its form scrolled until it is in sight, until the window shows `shown`."""
        self.in_form(part, name)
        return self.click_until(lambda state: state[part]["controls"][name], shown, what)

    def type_in(self, name, text, replace=True, exact=True):
        """Types `text` into the page's field `name` (see Window.type_into), scrolled into
        sight first."""
        self.control(name)
        return self.type_into(lambda state: state["controls"][name], text, "the field " + name, replace, exact)

    def in_sight(self, find, what, area=lambda state: state["content"], timeout=15):
        """The place `find` reads from the state, once the page has been scrolled with the
        wheel so that it lies in the visible part `area` reads (the window's content area).
        No pop-up, slider or stepper may change on the way."""
        scrolled = {"from": None, "at": 0}
        before = turnable(self.state())

        def seen():
            state = self.state()
            unchanged_by_the_wheel(before, state, what)
            rect, shown = find(state), area(state)
            if shown["y"] <= rect["y"] and rect["y"] + rect["h"] <= shown["y"] + shown["h"]:
                return rect
            # One notch, the next once the state shows the page moved. A notch is given
            # again only once a state the program wrote 1.5 s after it shows the page
            # where it stood: a second by the clock is no time for a busy program, and a
            # notch it had not yet taken would get a second one.
            if rect == scrolled["from"] and state.get("written", 0) < scrolled["at"] + 1500:
                return None
            if self.wheel(shown, down=rect["y"] > shown["y"]):
                scrolled.update({"from": rect, "at": time.time() * 1000})
            return None
        return wait_until(seen, timeout, what + " in sight")

    def wheel(self, area, down, notches=1):
        """Turns the wheel over the scroll bar of `area` (a visible part from the state),
        where it meets no control. The page's middle, where it turned before, passed over
        pop-ups, steppers and lists ("templatePicker", "aiLanguagePicker", the editor's
        fonts, "promptTemplateList"): a turn there must change none of them, which the
        program sees to, but a script scrolling over them tested that rule by chance and
        stood still where it failed. False where no scroll bar is shown: nothing to scroll."""
        bar = area.get("scrollBar")
        if not bar:
            return False
        self.move(bar)
        self.xdotool("click", "--repeat", str(notches), "--delay", "20", "5" if down else "4")
        return True

    def in_front_of(self, history, condition, what, timeout=20):
        """The state once the settings window, opened at launch together with the history
        window, is in front and meets `condition`. Under load the window manager may map
        the history window after the settings window, over it: the settings window is
        brought forward once both are on the screen."""
        history.wait(lambda s: s["window"]["visible"], "the history window on the screen", timeout)
        state = self.wait(lambda s: s["window"]["visible"] and condition(s), what, timeout)
        if not state["window"]["active"]:
            self.xdotool("windowactivate", state["window"]["window"])
        return self.wait(lambda s: s["window"]["active"] and condition(s), what + " in front", timeout)

    def tab_to(self, name, limit=40):
        """Presses Tab until the control `name` has the keyboard."""
        for _ in range(limit):
            state = self.fresh()
            if state["focus"].get("name") == name:
                return state
            self.key("Tab")
            self.wait(lambda s: s["focus"] != state["focus"], "the keyboard to move on")
        raise AssertionError("Tab never reached " + name)

    # The Word template editor's and the image style sheet's own parts, always in sight
    # above and below their form.
    FRAME = {"editorTitle", "closeEditorButton", "saveButton", "cancelButton", "saveAndUseButton"}

    def in_form(self, part, name):
        """The control `name` of the template editor ("editor") or the style sheet
        ("dialog"), its form scrolled with the wheel until the control is inside the
        form's visible part."""
        if name in self.FRAME:
            return self.state()[part]["controls"][name]
        return self.in_sight(lambda state: state[part]["controls"][name], "the control %s of the %s" % (name, part),
                             area=lambda state: state[part]["viewport"], timeout=20)

    def open_page(self, page, title=None):
        """A click on the page's toolbar item, until the page shows under `title` (or at all)."""
        return self.click_until(lambda s: s["toolbar"][page],
                                lambda s: s.get("page") == page and (s["window"]["title"] == title if title
                                                                     else s["window"]["visible"]),
                                "the page " + page)

    def choose_entry(self, name, steps, check, what):
        """Opens the pop-up `name` and moves `steps` entries down (negative: up) with the keys."""
        self.click_control(name, lambda s: s["popup"], "the pop-up of " + name)
        keys = ["Down"] * steps if steps > 0 else ["Up"] * -steps
        self.key_until(keys + ["Return"], lambda s: not s["popup"], what + ": the pop-up closed")
        wait_until(check, 10, what)
