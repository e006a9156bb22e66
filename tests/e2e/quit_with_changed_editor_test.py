"""Ending the running program while an editor holds changes, under Xvfb with openbox,
driven with xdotool. Ctrl+Q with a renamed Word template open on the settings window's
card asks once ("退出前保存所做的更改？", naming the template): "取消" keeps the program and
the editor as they were, "保存" stores the template and the program ends. Ctrl+Q in the
history window while a changed image style sheet is open asks the same, and after "不保存"
the program ends (the quit used to be dropped). A SIGTERM ends the program in order
while the sheet's own "保存所做的更改？" is up (it used to sit there), and while the Word
editor holds changes; each time the working copy is kept as a draft file in the data
folder, and nothing is stored. The question is pictured in light and dark
($VASTEL_E2E_SHOTS)."""

import glob
import json
import os
import signal
import sys
import tempfile

from e2e_support import on_private_display, stays_false
from history_window_support import Program, Window
from settings_window_support import SettingsWindow

NEEDED = ["Xvfb", "openbox", "xdotool"]
QUESTION = "unsavedEditsQuitQuestion"


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-quit-edits-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def asking(state):
    """The quit's question named in the settings window's state."""
    return state.get("alert", {}).get("name") == QUESTION


class Scenario:
    def __init__(self, root):
        self.root = root
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"], "theme": "light"})
        self.settings = SettingsWindow(self.program)
        self.history = Window(self.program)
        self.data = os.path.join(root, "data", "Vastel")
        self.templates = os.path.join(self.data, "ExportTemplates")
        self.styles = os.path.join(self.data, "ImageExportTemplates")

    def stored(self, folder):
        found = {}
        for path in glob.glob(os.path.join(folder, "*.json")):
            with open(path, encoding="utf-8") as f:
                item = json.load(f)
            found[item["name"]] = item
        return found

    def drafts(self, kind):
        return sorted(glob.glob(os.path.join(self.data, "unsaved-%s-*.json" % kind)))

    def set_theme(self, theme):
        preferences = self.program.preferences()
        preferences["theme"] = theme
        with open(self.program.preferences_path, "w") as f:
            json.dump(preferences, f)

    def run(self):
        p = self.program
        try:
            self.word_template_and_ctrl_q()
            self.image_style_and_a_signal()
            self.image_style_and_ctrl_q("light")
            self.image_style_and_ctrl_q("dark")
            self.word_template_and_a_signal()
        except BaseException:
            print(p.read_log())
            print("the settings window's last state:", json.dumps(self.settings.state(), ensure_ascii=False)[:6000])
            p.shot("quit-with-changes-failure")
            raise
        finally:
            p.stop()

    # --- helpers

    def launch_at_export_page(self):
        p, w = self.program, self.settings
        if os.path.exists(w.path):
            os.remove(w.path)
        p.start("--show-history", "--show-settings=export")
        w.in_front_of(self.history, lambda s: s.get("page") == "export", "the export page")

    def answer_and_end(self, text, what):
        """Clicks `text` on the quit's question, which the program's end leaves standing in
        the state file; a click lost while the question settles is made again."""
        self.settings.answer_to_end(QUESTION, text)
        self.ended(what)

    def ended(self, what, timeout=15):
        status = self.program.process.wait(timeout)
        assert status == 0, "%s: ended with %d" % (what, status)
        self.program.log.close()

    def open_word_editor(self, name):
        w = self.settings
        w.click_control("editTemplateButton", lambda s: s["editor"].get("controls", {}).get("templateName"),
                        "the template editor")
        w.in_form("editor", "templateName")
        w.type_into(lambda s: s["editor"]["controls"]["templateName"], name, "the template's name")

    def open_style_sheet(self, name):
        w = self.settings
        w.click_control("editStyleButton", lambda s: s["dialog"].get("name") == "imageStyleEditor", "the style sheet")
        w.in_form("dialog", "styleName")
        w.type_into(lambda s: s["dialog"]["controls"]["styleName"], name, "the style's name")

    # --- the scenarios

    def word_template_and_ctrl_q(self):
        p, w = self.program, self.settings
        self.launch_at_export_page()
        (before,) = self.stored(self.templates).values()
        self.open_word_editor("Weekly")
        w.key_until("ctrl+q", asking, "the quit's question")
        state = w.question(QUESTION)
        assert state["alert"]["text"] == "退出前保存所做的更改？", state["alert"]
        assert "Word 模板“Weekly”" in state["alert"]["informative"], state["alert"]
        assert sorted(b["text"] for b in state["alert"]["buttons"]) == sorted(["保存", "不保存", "取消"])
        # "取消": nothing ends, nothing is stored, the editor keeps its edit.
        w.answer(QUESTION, "取消")
        assert stays_false(lambda: p.process.poll() is not None, 1.5), "the program ended after 取消"
        state = w.wait(lambda s: s["editor"].get("controls", {}).get("templateName", {}).get("text") == "Weekly",
                       "the editor as it was")
        assert list(self.stored(self.templates)) == [before["name"]]
        # Asked again, "保存" stores the template, and the quit goes on.
        w.key_until("ctrl+q", asking, "the quit's question again")
        self.answer_and_end("保存", "Ctrl+Q, 保存")
        (after,) = self.stored(self.templates).values()
        assert after["id"] == before["id"] and after["name"] == "Weekly", after["name"]
        assert not self.drafts("word-template")

    def image_style_and_a_signal(self):
        p, w = self.program, self.settings
        self.launch_at_export_page()
        before = self.stored(self.styles)
        self.open_style_sheet("Signal style")
        # The sheet's own question up: what used to hold a signal's end.
        w.click_in("dialog", "cancelButton", lambda s: s["alert"].get("name") == "unsavedChangesAlert", "the sheet's question")
        w.question("unsavedChangesAlert")
        p.process.send_signal(signal.SIGTERM)
        self.ended("SIGTERM over the sheet's question", 10)
        assert self.stored(self.styles) == before, "a style was stored by the signal"
        (draft,) = self.drafts("image-style")
        with open(draft, encoding="utf-8") as f:
            assert json.load(f)["name"] == "Signal style"
        assert "kept " + os.path.basename(draft) + " in " + draft in p.read_log()

    def image_style_and_ctrl_q(self, theme):
        p, w, h = self.program, self.settings, self.history
        self.set_theme(theme)
        self.launch_at_export_page()
        before = self.stored(self.styles)
        self.open_style_sheet("Quit style " + theme)
        # The user's quit from the history window, the sheet being modal to the settings window.
        state = h.wait(lambda s: s["window"]["visible"], "the history window")
        h.click_until(lambda s: s["search"], lambda s: s["window"]["active"], "the history window in front")
        # The question is the settings window's; the keys go to the history window.
        h.until(lambda: h.key("ctrl+q"), lambda s: asking(w.state()), "the quit's question", "the keys ctrl+q", 3)
        state = w.question(QUESTION)
        assert "图片风格“Quit style %s”" % theme in state["alert"]["informative"], state["alert"]
        p.shot("quit-with-changes-question-" + theme)
        self.answer_and_end("不保存", "Ctrl+Q, 不保存")
        assert self.stored(self.styles) == before
        assert len(self.drafts("image-style")) == 1, "an answered quit keeps no draft"

    def word_template_and_a_signal(self):
        p = self.program
        self.set_theme("light")
        self.launch_at_export_page()
        before = self.stored(self.templates)
        self.open_word_editor("Signal template")
        p.process.send_signal(signal.SIGTERM)
        self.ended("SIGTERM with the Word editor changed", 10)
        assert self.stored(self.templates) == before
        (draft,) = self.drafts("word-template")
        with open(draft, encoding="utf-8") as f:
            assert json.load(f)["name"] == "Signal template"


if __name__ == "__main__":
    sys.exit(main())
