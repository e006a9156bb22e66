"""The clothesline's themes and filters in the running program, under Xvfb with openbox:
the shelf toolbar's palette button opens the theme picker, a click on each tile stores
the theme in the preferences and the open shelf takes it at once (taller for the
decorated themes, shorter again for the plain rope); the filter button opens the filter
popover and a type chip narrows the shelf. With VASTEL_SCREENSHOT_DIR set, a screenshot
of the shelf in every theme is kept there."""

import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.environ.get("VASTEL_TEST_SUPPORT", os.path.join(HERE, "..", "support")))

from clipboard_history_test import on_private_display, wait_for  # noqa: E402
from shelf_x11_test import CLIPS, Scenario as ShelfRun  # noqa: E402

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xmessage"]
THEMES = ["christmas", "springFestival", "stars", "neon", "botanical", "sunnySky", "morningGarden", "minimal"]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-shelf-themes-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario(ShelfRun):
    def tiles(self, after):
        """The theme tiles' screen rectangles logged since `after` characters of the log."""
        return self.logged_rects(r"theme tile (\w+)", after)

    def chips(self, after):
        """The filter chips' screen rectangles logged since `after` characters of the log."""
        return self.logged_rects(r"filter chip (\S+)", after)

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

    def choose(self, theme):
        window = self.show_shelf()
        before = self.geometry(window)
        logged = len(self.read_log())
        self.click_until(self.centre("theme button"),
                         lambda: self.visible_windows("^" + re.escape("晾衣架主题") + "$") or None, "the picker's window")
        tiles = wait_for(lambda: self.tiles(logged) if len(self.tiles(logged)) == 8 else None, 10, "the theme picker")
        x, y, width, height = tiles[theme]
        self.click(x + width // 2, y + height // 2)
        wait_for(lambda: self.stored("clotheslineTheme") == theme or None, 10, "the theme " + theme + " to be stored")
        # The open shelf follows at once: 20 taller for ornaments, 281 for the plain rope.
        expected = 281 if theme == "minimal" else 301
        wait_for(lambda: self.geometry(window)[3] == expected or None, 10, "the shelf to take the theme's height")
        self.screenshot("shelf-theme-%s-picker" % theme)
        # A click on the shelf's empty corner closes the picker and leaves the shelf.
        left, top, width, height = self.geometry(window)
        self.click(left + 4, top + height - 4)
        wait_for(lambda: not self.visible_windows("^" + re.escape("晾衣架主题") + "$") or None, 5, "the picker to close")
        assert self.shelf_window() == window, "the shelf went away with the picker"
        self.screenshot("shelf-theme-%s" % theme)
        assert before[2] == self.geometry(window)[2], "the width changed with the theme"
        self.key("ctrl+alt+space")
        self.wait_hidden()

    def filters_narrow_the_shelf(self):
        window = self.show_shelf()
        logged = len(self.read_log())
        chips = self.click_until(self.centre("filter button"), lambda: self.chips(logged) or None, "the filter popover")
        assert "工作" in chips, chips
        x, y, width, height = chips["工作"]
        self.click(x + width // 2, y + height // 2)
        self.screenshot("shelf-filter-popover")
        # The popover stays; a click on the shelf's empty corner closes it.
        assert self.visible_windows("^" + re.escape("筛选") + "$"), "a chip closed the popover"
        left, top, width, height = self.geometry(window)
        self.click(left + 4, top + height - 4)
        wait_for(lambda: not self.visible_windows("^" + re.escape("筛选") + "$") or None, 5, "the popover to close")
        self.screenshot("shelf-filtered")
        # The first clip of the narrowed shelf is the group's only one.
        self.key("ctrl+1")
        wait_for(lambda: self.clipboard() == CLIPS[2][0] or None, 10, "the group's clip on the clipboard")
        self.wait_hidden()

if __name__ == "__main__":
    sys.exit(main())
