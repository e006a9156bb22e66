"""The retention slider of the running program's general settings page, under Xvfb with
openbox, from the keyboard alone and with the mouse. With 150 clips spread over eleven
days and "保留最近一年", two Left presses settle on "保留最近一周": that deletes the 31
oldest, so the page says how many and asks first (it used to delete them without a word).
Escape keeps every clip and puts the slider back; confirmed, the 31 go. A click on the
groove towards "1 天" asks too. The question is pictured in light and dark
($VASTEL_E2E_SHOTS)."""

import json
import os
import sys
import tempfile

from e2e_support import history_of, on_private_display, stays_false, wait_until
from history_window_support import Program
from settings_window_support import SettingsWindow

NEEDED = ["Xvfb", "openbox", "xdotool"]
CLIPS = 150
WEEK = 7 * 86400
# 119 clips within the last week, 31 before it.
APART = WEEK // 119 - 20


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    for theme in ("light", "dark"):
        with tempfile.TemporaryDirectory(prefix="vastel-retention-") as root:
            Scenario(root, theme).run()
    print("ok")
    return 0


class Scenario:
    def __init__(self, root, theme):
        self.theme = theme
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"], "theme": theme,
                                      "historyLimit": 200, "historyRetentionDays": 365})
        os.makedirs(os.path.dirname(self.program.history_path), mode=0o700, exist_ok=True)
        with open(self.program.history_path, "w") as f:
            json.dump(history_of(CLIPS, APART), f)
        self.window = SettingsWindow(self.program)

    def run(self):
        try:
            self.program.start("--show-settings=general")
            self.from_the_keyboard()
            if self.theme == "light":
                self.with_the_mouse()
        except BaseException:
            print(self.program.read_log())
            print("the settings window's last state:", json.dumps(self.window.state(), ensure_ascii=False)[:4000])
            raise
        finally:
            self.program.stop()

    def untouched(self, seconds):
        p = self.program
        return stays_false(lambda: len(p.history()) != CLIPS or p.preferences().get("historyRetentionDays") != 365,
                           seconds)

    def from_the_keyboard(self):
        w, p = self.window, self.program
        state = w.wait(lambda s: s["window"]["visible"] and s.get("page") == "general", "the general page", 30)
        if not state["window"]["active"]:
            w.xdotool("windowactivate", state["window"]["window"])
        w.wait(lambda s: s["window"]["active"] and s["focus"].get("name") == "toolbar.general",
               "the keyboard on the toolbar")
        state = self.window.tab_to("retentionSlider")
        assert state["controls"]["retentionSlider"]["value"] == 3, state["controls"]["retentionSlider"]
        assert state["controls"]["retentionSummary"]["text"] == "保留最近一年"
        # Two steps to the left: the summary follows at once, nothing goes before the question.
        w.key_until(["Left", "Left"], lambda s: s["alert"].get("name") == "retentionAlert", "the question")
        state = w.question("retentionAlert")
        assert state["alert"]["text"] == "改为保留最近一周？", state["alert"]
        assert state["alert"]["informative"].startswith("将删除 31 条超出期限的普通记录"), state["alert"]
        assert len(p.history()) == CLIPS and p.preferences().get("historyRetentionDays") == 365
        self.shot("retention-question")
        # Escape is "取消": every clip stays, the slider goes back.
        state = w.key_until("Escape", lambda s: not s["alert"] and s["controls"]["retentionSlider"]["value"] == 3
                            and s["controls"]["retentionSummary"]["text"] == "保留最近一年",
                            "the question gone and the slider back")
        assert self.untouched(1.5), (len(p.history()), p.preferences().get("historyRetentionDays"))
        if self.theme != "light":
            return
        # Asked again and confirmed: the 31 oldest go.
        self.window.tab_to("retentionSlider")
        w.key_until(["Left", "Left"], lambda s: s["alert"].get("name") == "retentionAlert", "the question again")
        w.answer("retentionAlert", "删除并缩短期限")
        wait_until(lambda: p.preferences().get("historyRetentionDays") == 7 and len(p.history()) == 119, 10,
                   "a week kept and 119 clips in history.json")
        assert [c["text"] for c in p.history()] == ["clip number %d" % n for n in range(119)]

    def with_the_mouse(self):
        w, p = self.window, self.program
        slider = w.control("retentionSlider")
        # A press on the groove between "1 天" and the handle (on "周") steps towards it once
        # released.
        # The groove is the line in the slider's upper part, above the ticks.
        w.click_until(lambda s: {"x": slider["x"] + slider["w"] // 10, "y": slider["y"] + 4, "w": 2, "h": 2},
                      lambda s: s["alert"].get("name") == "retentionAlert", "the question")
        state = w.question("retentionAlert")
        assert state["alert"]["text"] == "改为保留最近一天？", state["alert"]
        w.answer("retentionAlert", "取消")
        w.wait(lambda s: not s["alert"] and s["controls"]["retentionSlider"]["value"] == 1, "the slider back on a week")
        assert stays_false(lambda: len(p.history()) != 119 or p.preferences().get("historyRetentionDays") != 7, 1.5)

    def shot(self, name):
        shots = os.environ.get("VASTEL_E2E_SHOTS")
        if shots:
            from xshot import grab, settled
            os.makedirs(shots, exist_ok=True)
            settled(window_id=int(self.window.state()["window"]["window"]))
            grab(os.path.join(shots, "%s-%s.png" % (name, self.theme)), None)


if __name__ == "__main__":
    sys.exit(main())
