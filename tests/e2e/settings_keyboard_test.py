"""The settings window of the running program driven from the keyboard alone, under Xvfb
with openbox, light and dark: every page is reached with the toolbar's arrows and with
Ctrl+Page Down / Ctrl+Tab, and the control with the keyboard is drawn so (the toolbar item
looks different once Tab has left it). The history limit is stepped with the keys: with 150
clips and the limit 200, Up and Down read 200 again and history.json keeps its 150 clips;
Up alone asks first with the number of clips that would go, and Escape keeps them all. In
the Word template editor, Escape in the open "字号" list closes only the list; the editor keeps
its new name and margin, and the next Escape asks before anything is lost ("保存" then
stores them). With VASTEL_E2E_SHOTS set, a picture of each page reached by the keyboard is
kept there as keyboard-<theme>-<page>.png, to be looked at."""

import json
import os
import sys
import tempfile

from e2e_support import history_of, on_private_display, stays_false, wait_until
from history_window_support import Program
from settings_window_support import PAGES, SettingsWindow

NEEDED = ["Xvfb", "openbox", "xdotool"]
CLIPS = 150


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    for theme in ("light", "dark"):
        with tempfile.TemporaryDirectory(prefix="vastel-keyboard-") as root:
            Scenario(root, theme).run()
    print("ok")
    return 0


def differing(a, b):
    """How many pixels of two pictures of one place differ clearly."""
    return sum(1 for row_a, row_b in zip(a, b) for p, q in zip(row_a, row_b) if sum(abs(x - y) for x, y in zip(p, q)) > 60)


def in_page(state):
    """The keyboard on a control of the page, off the toolbar, in the active window."""
    focus = state["focus"]
    return state["window"]["active"] and focus and not focus.get("name", "").startswith("toolbar.")


class Scenario:
    def __init__(self, root, theme):
        self.theme = theme
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"], "language": "chinese",
                                      "theme": theme, "historyLimit": 200, "historyRetentionDays": 365})
        os.makedirs(os.path.dirname(self.program.history_path), mode=0o700, exist_ok=True)
        with open(self.program.history_path, "w") as f:
            # One an hour back: only the count limit can remove any.
            json.dump(history_of(CLIPS), f)
        self.window = SettingsWindow(self.program)
        self.templates = os.path.join(root, "data", "Vastel", "ExportTemplates")

    def run(self):
        try:
            self.program.start("--show-settings=overview")
            self.every_page_by_keyboard()
            self.limit_from_the_keyboard()
            self.escape_in_the_template_editor()
        except BaseException:
            print(self.program.read_log())
            raise
        finally:
            self.program.stop()

    # --- helpers

    def focused(self, condition, what, timeout=10):
        return self.window.wait(lambda s: s["window"]["active"] and condition(s["focus"]), what, timeout)

    def on_toolbar(self, page):
        return self.focused(lambda f: f.get("name") == "toolbar." + page, "the keyboard on the toolbar item " + page)

    def picture(self, rect):
        from xshot import screen_pixels
        return screen_pixels(area=(rect["x"] - 3, rect["y"] - 3, rect["w"] + 6, rect["h"] + 6))[2]

    def shot(self, name):
        shots = os.environ.get("VASTEL_E2E_SHOTS")
        if shots:
            from xshot import grab, settled
            os.makedirs(shots, exist_ok=True)
            settled(window_id=int(self.window.state()["window"]["window"]))
            grab(os.path.join(shots, "keyboard-%s-%s.png" % (self.theme, name)),
                 int(self.window.state()["window"]["window"]))

    # --- the scenarios

    def every_page_by_keyboard(self):
        w = self.window
        state = w.wait(lambda s: s["window"]["visible"] and s["page"] == "overview", "the settings window", 30)
        if not state["window"]["active"]:
            w.xdotool("windowactivate", state["window"]["window"])
        # The window opens with the keyboard on the toolbar's current item.
        self.on_toolbar("overview")
        # The arrows walk the toolbar: each page shows under its title.
        for page, title in PAGES[1:]:
            state = w.key_until("Right", lambda s: s["page"] == page and s["window"]["title"] == title, "the page " + page)
            assert [p for p, item in state["toolbar"].items() if item["checked"]] == [page], state["toolbar"]
            self.on_toolbar(page)
            self.shot(page)
        w.key_until("Home", lambda s: s["page"] == "overview", "Home back to the overview")
        # From inside each page: Tab leaves the toolbar item, which then looks different
        # (it drew the keyboard's ring), and Ctrl+Page Down or Ctrl+Tab goes on.
        for index, (page, title) in enumerate(PAGES):
            state = self.on_toolbar(page)
            item = state["toolbar"][page]
            with_ring = self.picture(item)
            if page == "overview":
                # Figures only: Tab comes round to the toolbar item, the page's one stop (a
                # key that changes nothing, which no state can tell from a lost one).
                w.key("Tab")
                assert stays_false(lambda: w.state()["focus"].get("name") != "toolbar.overview", 1.0)
            else:
                w.key_until("Tab", lambda s: in_page(s), "the keyboard in " + page)
                self.shot(page + "-first-stop")
                assert differing(with_ring, self.picture(item)) >= 12, "the toolbar item %s draws no ring" % page
            following = PAGES[(index + 1) % len(PAGES)][0]
            w.key_until("ctrl+Page_Down" if index % 2 == 0 else "ctrl+Tab", lambda s: s["page"] == following,
                        "the page after " + page)
        self.on_toolbar("overview")
        w.key_until("ctrl+Page_Up", lambda s: s["page"] == "about", "Ctrl+Page Up round to the last page")
        w.key_until("ctrl+shift+Tab", lambda s: s["page"] == "sync", "Ctrl+Shift+Tab back a page")
        # Shift+Tab from the toolbar goes to the foot of a long page: the page scrolls to
        # the control (it stayed 450 pixels below the window, where a Space changed it
        # unseen); Tab back up keeps each stop in sight.
        for page in ("general", "ai", "export", "shortcuts"):
            while w.state()["page"] != page:
                before = w.state()["page"]
                w.key_until("ctrl+Page_Down", lambda s: s["page"] != before, "the page after " + before)
            self.on_toolbar(page)
            state = w.key_until("shift+Tab", lambda s: in_page(s), "the keyboard at the foot of " + page)
            self.in_sight(state, page + " after Shift+Tab")
            self.shot(page + "-last-stop")
            for _ in range(3):
                w.key_until("shift+Tab", lambda s: s["focus"] != state["focus"], "the keyboard to move up")
                state = w.fresh()
                if state["focus"].get("name", "").startswith("toolbar."):
                    break
                self.in_sight(state, page + " after Shift+Tab again")
        # A page chosen with the keys leaves the keyboard on the toolbar, for what follows.
        before = w.state()["page"]
        w.key_until("ctrl+Page_Up", lambda s: s["page"] != before, "a page chosen with the keys")
        self.focused(lambda f: f.get("name", "").startswith("toolbar."), "the keyboard back on the toolbar")

    def in_sight(self, state, what):
        """Waits for the control with the keyboard to lie inside the window's content area."""
        def inside(s):
            focus, content = s["focus"], s["content"]
            same = all(focus.get(k) == state["focus"].get(k) for k in ("name", "class", "accessibleName"))
            return same and content["y"] <= focus["y"] \
                and focus["y"] + focus["h"] <= content["y"] + content["h"] + 1
        self.window.wait(inside, "%s: the control with the keyboard in sight (%s)" % (what, state["focus"]), 5)

    def limit_from_the_keyboard(self):
        w, p = self.window, self.program
        w.key_until(["Home", "Right"], lambda s: s["window"]["active"] and s["focus"].get("name") == "toolbar.general",
                    "the keyboard on the toolbar item general")
        state = self.window.tab_to("historyLimitPicker")
        assert state["controls"]["historyLimitPicker"]["text"] == "200 条", state["controls"]["historyLimitPicker"]
        # Up and Down: 100 passed on the way, 200 settled on; nothing is deleted or asked.
        # Keys that end where they began: nothing in the state tells one lost.
        w.key("Up", "Down")
        w.wait(lambda s: s["controls"]["historyLimitPicker"]["text"] == "200 条", "the picker on 200 again")
        assert stays_false(lambda: w.state()["alert"] or len(p.history()) != CLIPS
                           or p.preferences().get("historyLimit") != 200, 2.0), (w.state()["alert"], len(p.history()))
        # Up alone asks, with the number of clips that would go; Escape keeps them all.
        w.key_until("Up", lambda s: s["alert"].get("name") == "historyLimitAlert", "the question")
        state = w.question("historyLimitAlert")
        assert state["alert"]["text"] == "把历史数量降到 100 条？", state["alert"]
        assert "将删除最早的 50 条普通记录" in state["alert"]["informative"], state["alert"]
        assert len(p.history()) == CLIPS
        self.shot("general-limit-question")
        state = w.key_until("Escape", lambda s: not s["alert"] and s["controls"]["historyLimitPicker"]["text"] == "200 条",
                            "the question gone and the picker back on 200")
        assert stays_false(lambda: len(p.history()) != CLIPS or p.preferences().get("historyLimit") != 200, 1.5)
        # Confirmed, the limit applies and the oldest clips go.
        self.window.tab_to("historyLimitPicker")
        w.key_until("Up", lambda s: s["alert"].get("name") == "historyLimitAlert", "the question")
        w.answer("historyLimitAlert", "删除并降低上限")
        wait_until(lambda: p.preferences().get("historyLimit") == 100 and len(p.history()) == 100, 10,
                 "the limit 100 and 100 clips in history.json")
        kept = [clip["text"] for clip in p.history()]
        assert kept == ["clip number %d" % n for n in range(100)], kept[-3:]

    def escape_in_the_template_editor(self):
        w, p = self.window, self.program
        for _ in range(3):
            before = w.state()["page"]
            w.key_until("ctrl+Page_Down", lambda s: s["page"] != before, "the page after " + before)
        assert w.state()["page"] == "export", w.state()["page"]
        self.window.tab_to("editTemplateButton")
        state = w.key_until("space", lambda s: s["editor"].get("controls", {}).get("templateName"), "the template editor")
        assert state["focus"].get("name") == "templateName", state["focus"]
        (path,) = [os.path.join(self.templates, name) for name in os.listdir(self.templates)]
        with open(path, encoding="utf-8") as f:
            before = json.load(f)
        # A new name, a margin a step higher, then the "字号" list opened from the keyboard.
        w.type_into(lambda s: s["editor"]["controls"]["templateName"], "Quarterly", "the template's name")
        self.window.tab_to("margin.top")
        w.key_until("Up", lambda s: s["editor"]["controls"]["margin.top"]["text"] != "%.1f" % before["style"]["margins"]["top"],
                    "the margin stepped")
        margin = w.state()["editor"]["controls"]["margin.top"]["text"]
        self.window.tab_to("table.fontSize", 80)
        w.key_until("alt+Down", lambda s: s["popup"], "the 字号 list open")
        self.shot("editor-size-list")
        state = w.key_until("Escape", lambda s: not s["popup"], "the list closed")
        assert stays_false(lambda: not w.state()["editor"], 1.0), "Escape in the list closed the editor"
        controls = w.state()["editor"]["controls"]
        assert controls["templateName"]["text"] == "Quarterly" and controls["margin.top"]["text"] == margin, controls
        # The next Escape is the editor's: it asks; Escape there keeps the editor and its edits.
        w.key_until("Escape", lambda s: s["alert"].get("name") == "unsavedChangesAlert", "the question")
        state = w.question("unsavedChangesAlert")
        assert state["alert"]["text"] == "保存所做的更改？", state["alert"]
        assert sorted(b["text"] for b in state["alert"]["buttons"]) == sorted(["保存", "不保存", "取消"]), \
            state["alert"]["buttons"]
        self.shot("editor-unsaved-question")
        state = w.key_until("Escape", lambda s: not s["alert"] and s["editor"], "back in the editor")
        assert state["editor"]["controls"]["templateName"]["text"] == "Quarterly"
        with open(path, encoding="utf-8") as f:
            assert json.load(f) == before
        # Asked again, "保存" stores the edits and closes the editor.
        w.key_until("Escape", lambda s: s["alert"].get("name") == "unsavedChangesAlert", "the question again")
        w.answer("unsavedChangesAlert", "保存")
        w.wait(lambda s: not s["editor"] and not s["modal"], "the editor closed after saving")

        def stored():
            with open(path, encoding="utf-8") as f:
                return json.load(f)
        saved = wait_until(lambda: (lambda t: t if t["name"] == "Quarterly" else None)(stored()), 10,
                         "the template renamed on disk")
        assert saved["style"]["margins"]["top"] == float(margin), saved["style"]["margins"]


if __name__ == "__main__":
    sys.exit(main())
