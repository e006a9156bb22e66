"""The clothesline shelf in the running program, under Xvfb with openbox: Ctrl+Alt+Space
drops it at the top of the screen under the pointer at its documented size and takes
it away again; with another program's window active, Ctrl+1 puts the first shelf clip
on the clipboard, hides the shelf (not when pinned) and makes that window active again;
Escape ends the search and then hides; Tab and Shift+Tab walk the groups; Delete,
Ctrl+D and Ctrl+P (a sticky note) act on the card under the pointer; Space opens the text preview below
the shelf. With VASTEL_SCREENSHOT_DIR set, screenshots are kept there."""

import re
import subprocess
import sys
import tempfile

from e2e_support import on_private_display, stays_false, wait_until
from shelf_support import CLIPS, SCREEN, ShelfRun

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xmessage"]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-shelf-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario(ShelfRun):
    """The shelf's keys and pointer in the running program."""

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
        self.hide_with("ctrl+alt+space")

    def ctrl_digit_copies_and_returns(self):
        wait_until(lambda: self.active() == self.target or None, 10, "the other window to be active")
        self.show_shelf()
        self.key_until("ctrl+1", lambda: self.clipboard() == CLIPS[0][0], "the first clip on the clipboard")
        self.wait_hidden()
        wait_until(lambda: self.active() == self.target, 10, "the other window to be active again")

    def escape_search_then_hide(self):
        window = self.show_shelf()
        opened = self.read_log().count("search open")
        self.click_until("search button", lambda: self.read_log().count("search open") > opened, "the search to open")
        typed = len(re.findall(r"key [0-9a-f]+ command", self.read_log()))
        subprocess.run(["xdotool", "type", "--delay", "30", "English"], env=self.env, check=True)
        wait_until(lambda: len(re.findall(r"key [0-9a-f]+ command", self.read_log())) >= typed + len("English"), 10,
                   "the typed letters to reach the shelf")
        # Ctrl+1 goes to the field while typing: nothing is copied (5 is the copy command).
        assert self.key_handled("ctrl+1", 0x31, "Ctrl+1 to reach the shelf") != 5, "Ctrl+1 copied while typing"
        assert self.shelf_window() is not None
        self.screenshot("shelf-search")
        self.key("Escape")
        assert stays_false(lambda: self.shelf_window() is None, 0.8), "the first Escape hid the shelf"
        assert self.active() == window
        self.hide_with("Escape")

    def tab_walks_the_groups(self):
        self.show_shelf()
        self.key_handled("Tab", 0x01000001, "Tab to reach the shelf")
        self.key_until("ctrl+1", lambda: self.clipboard() == CLIPS[2][0], "the group's only clip on the clipboard")
        self.wait_hidden()
        # The group filter stays while the shelf is away; Shift+Tab goes back to all.
        self.show_shelf()
        self.key_handled("shift+Tab", 0x01000002, "Shift+Tab to reach the shelf")
        self.key_until("ctrl+2", lambda: self.clipboard() == CLIPS[1][0], "the second clip on the clipboard")
        self.wait_hidden()

    def hovered_card_keys(self):
        self.show_shelf()
        # Ctrl+D on the first card.
        self.key_on_card(self.centre("card 0"), "ctrl+d", 0x44, self.FAVORITE, "Ctrl+D on the first card")
        first = self.ids[CLIPS[0][0]]
        wait_until(lambda: any(item["id"] == first and item.get("favorite") for item in self.history()), 10,
                 "the hovered clip to become a favourite")
        # Ctrl+P pins the second card as a sticky note, which comes up with the keyboard;
        # the shelf stays up behind it (a window of the program's own took the keyboard).
        opened = self.read_log().count("note opened")
        self.key_on_card(self.centre("card 1"), "ctrl+p", 0x50, self.STICKY, "Ctrl+P on the second card")
        wait_until(lambda: self.read_log().count("note opened") > opened, 10, "a sticky note")
        note = wait_until(lambda: (self.visible_windows("^便签$") or [None])[0], 10, "the note's window")
        wait_until(lambda: self.active() == note, 10, "the note to take the keyboard")
        assert self.shelf_window() is not None
        self.screenshot("shelf-sticky-note")
        # The window manager's close deletes the note, once confirmed; the hot key puts the
        # shelf away.
        self.close_note(lambda: not self.visible_windows("^便签$"))
        self.hide_with("ctrl+alt+space")
        # Delete on the fourth card.
        self.show_shelf()
        self.key_on_card(self.centre("card 3"), "Delete", 0x01000007, self.DELETE, "Delete on the fourth card")
        doomed = self.ids[CLIPS[3][0]]
        wait_until(lambda: self.history() and all(item["id"] != doomed for item in self.history()), 10,
                 "the hovered clip to be deleted")
        self.screenshot("shelf-after-keys")
        self.hide_with("Escape")

    def space_previews(self):
        window = self.show_shelf()
        self.key_on_card(self.centre("card 1"), "space", 0x20, self.PREVIEW, "Space on the second card")
        preview = wait_until(lambda: (self.visible_windows("^全文预览 · ") or [None])[0], 10, "the preview")
        wait_until(lambda: self.active() == preview, 10, "the preview to take the keyboard")
        self.screenshot("shelf-preview")
        # Its frame, title bar included, 12 below the shelf's lower edge, centred.
        left, top, width, height = self.frame_geometry(preview)
        assert abs(top - (281 + 12)) <= 1, (left, top, width, height)
        assert abs(left - (SCREEN[0] - 720) // 2) <= 1, (left, top, width, height)
        self.key_until("space", lambda: not self.visible_windows("^全文预览 · "), "the preview to close")
        wait_until(lambda: self.active() == window, 10, "the shelf to take the keyboard back")
        self.hide_with("Escape")

    def pinned_shelf_stays(self):
        self.open_target()
        self.mouse(640, 400)
        window = self.show_shelf()
        self.key_until("ctrl+3", lambda: self.clipboard() == CLIPS[2][0], "the third clip on the clipboard")
        wait_until(lambda: self.active() == self.target, 10, "the other window to be active again")
        assert stays_false(lambda: self.shelf_window() is None, 1.0), "the pinned shelf went away"
        self.screenshot("shelf-pinned")
        # The hot key still takes it away.
        self.hide_with("ctrl+alt+space")
        assert window


if __name__ == "__main__":
    sys.exit(main())
