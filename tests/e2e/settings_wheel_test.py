"""The wheel on the settings window of the running program under Xvfb with openbox: the
general page is scrolled down and up with the mouse wheel (xdotool buttons 4 and 5) while
the pointer rests where "历史数量" and the "保留历史" slider pass under it. The page
scrolls; the limit, the retention and the language stay as stored, no question to
restart comes up, and history.json keeps its 150 clips (the wheel used to turn the
limit from 200 to 50 and the retention to a week, deleting clips at every notch)."""

import json
import os
import sys
import tempfile
import time

from e2e_support import history_of, on_private_display, stays_false
from history_window_support import Program
from settings_window_support import SettingsWindow

CLIPS = 150
PREFERENCES = {"hasOpened": True, "AppleLanguages": ["zh-Hans"], "language": "chinese", "historyLimit": 200,
               "historyRetentionDays": 365}


def main():
    status = on_private_display(__file__, ["Xvfb", "openbox", "xdotool"], ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-wheel-") as root:
        program = Program(root, PREFERENCES)
        os.makedirs(os.path.dirname(program.history_path), mode=0o700, exist_ok=True)
        with open(program.history_path, "w") as f:
            # One a day back: a week's or a month's retention, or a limit of 50 or 100,
            # would remove some.
            json.dump(history_of(CLIPS, apart=86400), f)
        try:
            program.start("--show-settings=general")
            scroll_over_the_general_page(program, SettingsWindow(program))
        except BaseException:
            print(program.read_log())
            raise
        finally:
            program.stop()
    print("ok")
    return 0


def under(state, point):
    """The named controls of the page under the screen point."""
    x, y = point
    return {name for name, rect in state["controls"].items()
            if rect.get("visible", True) and rect["x"] <= x < rect["x"] + rect["w"] and rect["y"] <= y < rect["y"] + rect["h"]}


def scroll_over_the_general_page(program, window):
    w, p = window, program
    state = w.wait(lambda s: s["window"]["visible"] and s["window"]["active"] and s["page"] == "general",
                   "the general page in front", 30)
    assert len(p.history()) == CLIPS
    content = state["content"]
    limit = state["controls"]["historyLimitPicker"]
    assert limit["text"] == "200 条", limit
    # The end of the page in sight (the pointer over the labels, where nothing turns),
    # then the pointer rests on the retention slider.
    w.xdotool("mousemove", str(content["x"] + 40), str(content["y"] + content["h"] // 2))
    for _ in range(6):
        w.xdotool("click", "5")
        time.sleep(0.15)  # a hand's pace between notches
    slider = w.wait(lambda s: s["controls"]["retentionSlider"]["y"] + s["controls"]["retentionSlider"]["h"]
                    <= content["y"] + content["h"], "the slider in sight")["controls"]["retentionSlider"]
    # Where the slider and, a notch or two away, the picker above it pass.
    point = (limit["x"] + limit["w"] // 2, slider["y"] + slider["h"] // 2)
    w.xdotool("mousemove", str(point[0]), str(point[1]))
    time.sleep(0.3)  # the pointer at rest, as a hand's is before it turns the wheel
    passed = set()
    places = set()
    # Up the page and down again, twice, one notch at a time.
    for button in ["4"] * 4 + ["5"] * 4 + ["4"] * 4 + ["5"] * 4:
        w.xdotool("click", button)
        # A notch that turns nothing (the point of the test) is reported by nothing.
        time.sleep(0.3)
        state = w.fresh()
        places.add(state["controls"]["historyLimitPicker"]["y"])
        passed |= under(state, point)
        assert not state["alert"], state["alert"]
    state = w.fresh()
    assert state["controls"]["historyLimitPicker"]["text"] == "200 条", state["controls"]["historyLimitPicker"]
    assert state["controls"]["languagePicker"]["text"] == "简体中文", state["controls"]["languagePicker"]
    assert not state["alert"], state["alert"]
    # A change would have been written within a second (the history's write waits 0.4 s).
    assert stays_false(lambda: p.preferences().get("historyLimit") != 200
                       or p.preferences().get("historyRetentionDays") != 365, 1.5), p.preferences()
    preferences = p.preferences()
    assert preferences.get("historyLimit") == 200, preferences
    assert preferences.get("historyRetentionDays") == 365, preferences
    assert preferences.get("language") == "chinese", preferences
    assert len(p.history()) == CLIPS, len(p.history())
    # The page moved under the resting pointer, and both controls were under it.
    assert len(places) > 2, places
    assert {"historyLimitPicker", "retentionSlider"} <= passed, passed


if __name__ == "__main__":
    sys.exit(main())
