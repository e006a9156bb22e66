"""The clothesline's themes and filters in the running program, under Xvfb with openbox:
the shelf toolbar's settings button opens the settings window, whose appearance page
shows the theme picker; a click on each tile stores the theme in the preferences and
the shelf takes it (taller for the decorated themes, shorter again for the plain rope);
the filter button opens the filter popover and a type chip narrows the shelf. With
VASTEL_SCREENSHOT_DIR set, a screenshot of the shelf in every theme is kept there."""

import json
import os
import re
import sys
import tempfile

from e2e_support import act_until, on_private_display, wait_until
from shelf_support import CLIPS, ShelfRun

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xmessage"]
THEMES = ["christmas", "springFestival", "stars", "neon", "botanical", "sunnySky", "morningGarden", "minimal"]
# The picker's order, three tiles to a row.
THEMES_IN_ORDER = ["minimal", "christmas", "springFestival", "stars", "neon", "botanical", "sunnySky",
                   "morningGarden"]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-shelf-themes-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario(ShelfRun):
    def __init__(self, root):
        super().__init__(root)
        # The settings window says where its controls are in this file.
        self.settings_state = os.path.join(root, "settings-state.json")

    def chips(self, after):
        """The filter chips' screen rectangles logged since `after` characters of the log."""
        return self.logged_rects(r"filter chip (\S+)", after)

    def settings(self):
        try:
            with open(self.settings_state, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return {}

    def run(self):
        self.seed()
        self.start()
        try:
            self.mouse(640, 400)
            self.open_target()
            for theme in THEMES:
                self.choose(theme)
            self.filters_narrow_the_shelf()
            self.stop()
        except BaseException:
            print(self.read_log())
            raise
        finally:
            if self.process and self.process.poll() is None:
                self.process.kill()
            if getattr(self, "target_process", None):
                self.target_process.kill()

    def appearance_page(self):
        """The settings window at its appearance page, in front."""
        def shown():
            state = self.settings()
            return state if state and state["page"] == "appearance" and state["window"]["active"] else None

        def click():
            button = self.settings()["toolbar"]["appearance"]
            self.click(button["x"] + button["w"] // 2, button["y"] + button["h"] // 2)

        wait_until(lambda: self.settings().get("window", {}).get("visible"), 15, "the settings window on the screen")
        return shown() or act_until(click, shown, lambda: self.settings().get("written", 0), "the appearance page",
                                    "a click")

    def choose(self, theme):
        window = self.show_shelf()
        before = self.geometry(window)
        # The shelf's settings button opens the settings; the shelf goes meanwhile, which says
        # the click arrived however long the window manager takes to map the settings.
        self.click_until("settings button",
                         lambda: self.settings().get("window", {}).get("visible") or None, "the settings window",
                         taken=lambda: self.shelf_window() is None)
        self.wait_hidden()
        state = self.appearance_page()
        picker = state["controls"]["clotheslineThemePicker"]
        index = THEMES_IN_ORDER.index(theme)
        # Three tiles to a row, each 96 high with 10 between the rows.
        width = (picker["w"] - 20) // 3
        x = picker["x"] + (index % 3) * (width + 10) + width // 2
        y = picker["y"] + (index // 3) * 106 + 40
        # A tile clicked again chooses the same theme.
        self.click_until((x, y), lambda: self.stored("clotheslineTheme") == theme or None,
                         "the theme " + theme + " to be stored")
        self.screenshot("settings-theme-%s" % theme)
        # The shelf wears it: 20 taller for ornaments, 281 for the plain rope.
        window = self.show_shelf()
        expected = 281 if theme == "minimal" else 301
        wait_until(lambda: self.geometry(window)[3] == expected or None, 10, "the shelf to take the theme's height")
        self.screenshot("shelf-theme-%s" % theme)
        assert before[2] == self.geometry(window)[2], "the width changed with the theme"
        self.hide_with("ctrl+alt+space")

    def filters_narrow_the_shelf(self):
        window = self.show_shelf()
        logged = len(self.read_log())
        chips = self.click_until("filter button", lambda: self.chips(logged) or None, "the filter popover")
        assert "工作" in chips, chips
        x, y, width, height = chips["工作"]
        # The group's chip leaves its one clip on the shelf (a second click would take the
        # chip back, so it is given only once the shelf has shown nothing of the first).
        self.click_until((x + width // 2, y + height // 2),
                         lambda: self.state().get("places", {}).keys() & {"card 0", "card 1"} == {"card 0"},
                         "the shelf narrowed to the group")
        self.screenshot("shelf-filter-popover")
        # The popover stays; a click on the shelf's empty corner closes it.
        assert self.visible_windows("^" + re.escape("筛选") + "$"), "a chip closed the popover"
        left, top, width, height = self.geometry(window)
        self.click_until((left + 4, top + height - 4), lambda: not self.visible_windows("^" + re.escape("筛选") + "$"),
                         "the popover to close")
        self.screenshot("shelf-filtered")
        # The first clip of the narrowed shelf is the group's only one.
        self.key_until("ctrl+1", lambda: self.clipboard() == CLIPS[2][0] or None, "the group's clip on the clipboard")
        self.wait_hidden()

if __name__ == "__main__":
    sys.exit(main())
