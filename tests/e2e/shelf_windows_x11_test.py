"""Windows and keys around the shelf in the running program, under Xvfb with openbox.
Windows opened from the shelf's menus (the export preview, then its save dialog) come up
over the always-on-top shelf with their title bars and the "导出…" button in sight, and
are let go when the shelf goes. The text preview of a Markdown clip takes the keyboard
and closes on Space and Escape once its web view is there. Closing a text preview from
its title bar gives the shelf the keyboard back, also when the window manager is slow to
hand it on. The keys for the card under the pointer act at once when the shelf opens
under a pointer that rests: on the clothesline, in the grid and in the list. Light and
dark; with VASTEL_SCREENSHOT_DIR set, screenshots are kept there."""

import contextlib
import json
import os
import re
import signal
import subprocess
import sys
import tempfile

from e2e_support import on_private_display, stays_false, wait_until
from shelf_support import CLIPS, ShelfRun

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xmessage"]
SCREEN = (1280, 800)
# Out of the way of every card and cell, below the tallest shelf (list mode, 340).
ASIDE = (640, 760)
PLAIN, MARKDOWN = 1, 2  # rows of CLIPS


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-shelf-windows-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario(ShelfRun):
    def __init__(self, root):
        super().__init__(root)
        self.theme = "light"

    def seed(self, pinned=False):
        super().seed(pinned)
        with open(self.preferences_path, encoding="utf-8") as f:
            preferences = json.load(f)
        preferences["theme"] = self.theme
        with open(self.preferences_path, "w", encoding="utf-8") as f:
            json.dump(preferences, f)

    # The desktop.
    def window_named(self, title):
        return (self.visible_windows("^" + re.escape(title)) or [None])[0]

    def window_at(self, x, y):
        """The client window the X server shows topmost at a screen point (None for none)."""
        from Xlib import X, display

        d = display.Display(self.env["DISPLAY"])
        try:
            found = None
            for child in d.screen().root.query_tree().children:  # bottom to top
                try:
                    attributes = child.get_attributes()
                    geometry = child.get_geometry()
                except Exception:  # gone meanwhile
                    continue
                if attributes.map_state != X.IsViewable:
                    continue
                if geometry.x <= x < geometry.x + geometry.width and geometry.y <= y < geometry.y + geometry.height:
                    found = child
            return self.client_of(d, found) if found is not None else None
        finally:
            d.close()

    def client_of(self, d, frame):
        """The client window inside a window manager's frame: the one with a WM_STATE."""
        from Xlib import X

        if frame.get_full_property(d.intern_atom("WM_STATE"), X.AnyPropertyType):
            return str(frame.id)
        for child in frame.query_tree().children:
            client = self.client_of(d, child)
            if client:
                return client
        return None

    def client_geometry(self, window):
        """Where the window's own area lies on the screen (left, top, width, height)."""
        from Xlib import display

        d = display.Display(self.env["DISPLAY"])
        try:
            client = d.create_resource_object("window", int(window))
            geometry = client.get_geometry()
            origin = client.translate_coords(d.screen().root, 0, 0)
            return (-origin.x, -origin.y, geometry.width, geometry.height)
        finally:
            d.close()

    def transient_for(self, window):
        from Xlib import Xatom, display

        d = display.Display(self.env["DISPLAY"])
        try:
            value = d.create_resource_object("window", int(window)).get_full_property(Xatom.WM_TRANSIENT_FOR,
                                                                                       Xatom.WINDOW)
            return str(value.value[0]) if value and len(value.value) else None
        finally:
            d.close()

    def close_as_title_bar_does(self, window):
        """What the window manager sends when the title bar's close button is clicked."""
        from Xlib import X, display
        from Xlib.protocol import event

        d = display.Display(self.env["DISPLAY"])
        try:
            target = d.create_resource_object("window", int(window))
            message = event.ClientMessage(window=target, client_type=d.intern_atom("WM_PROTOCOLS"),
                                          data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
            target.send_event(message)
            # A round trip: requests still unread when the connection closes may be lost.
            d.sync()
        finally:
            d.close()

    @contextlib.contextmanager
    def window_manager_paused(self):
        """The window manager stops answering for a while, as on a loaded machine."""
        pid = int(os.environ["VASTEL_E2E_WM_PID"])
        os.kill(pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(pid, signal.SIGCONT)

    @staticmethod
    def picture(path):
        """A PNG written by xshot: width, height and its rows of RGB bytes, each after a
        filter byte (xshot writes no filtering)."""
        import zlib

        with open(path, "rb") as f:
            data = f.read()
        width, height = int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")
        chunks, at = [], 8
        while at < len(data):
            length = int.from_bytes(data[at:at + 4], "big")
            if data[at + 4:at + 8] == b"IDAT":
                chunks.append(data[at + 8:at + 8 + length])
            at += 12 + length
        return width, height, zlib.decompress(b"".join(chunks))

    def pixel(self, path, x, y):
        width, _, raw = self.picture(path)
        start = y * (1 + width * 3) + 1 + x * 3
        return tuple(raw[start:start + 3])

    def grab(self, name):
        """A screenshot for the record (when asked) and one to read pixels from."""
        import xshot

        self.screenshot(name + "-" + self.theme)
        path = os.path.join(self.root, name + "-" + self.theme + ".png")
        xshot.settled()
        xshot.grab(path)
        return path

    # What the shelf logged.
    def menu_entries(self, after):
        return self.logged_rects(r"menu entry (.+?)", after)

    @staticmethod
    def middle(rect):
        x, y, width, height = rect
        return x + width // 2, y + height // 2

    def active_is(self, window):
        return self.active() == window

    def page_drawn(self, window):
        """Whether the window's content, below its header, shows more than a blank sheet."""
        import xshot

        path = os.path.join(self.root, "window.png")
        try:
            xshot.grab(path, int(window))
        except Exception:  # gone meanwhile
            return False
        width, height, raw = self.picture(path)
        row = 1 + width * 3
        colours = {raw[y * row + 1 + x * 3:y * row + 4 + x * 3] for y in range(height // 4, height * 3 // 4, 3)
                   for x in range(width // 8, width * 7 // 8, 3)}
        return len(colours) > 2

    def hide_shelf(self):
        self.hide_with("ctrl+alt+space")

    # The scenario.
    def run(self):
        try:
            for theme in ("light", "dark"):
                self.theme = theme
                self.seed()
                self.start()
                self.open_target()
                self.windows_come_up_over_the_shelf()
                self.markdown_preview_takes_the_keyboard()
                self.title_bar_close_gives_the_keyboard_back()
                if theme == "light":
                    self.an_open_window_stays_under_the_shelf()
                self.stop()
                self.target_process.kill()
            self.seed()
            self.start()
            self.keys_act_under_a_resting_pointer()
            self.stop()
        except BaseException:
            print(self.read_log())
            raise
        finally:
            if self.process and self.process.poll() is None:
                self.process.kill()
            if getattr(self, "target_process", None):
                self.target_process.kill()

    def windows_come_up_over_the_shelf(self):
        self.mouse(*ASIDE)
        shelf = self.show_shelf()
        cards = self.logged_rects(r"(card \d+)")
        before = self.grab("shelf")

        # The card's menu: 预览 HTML opens the export preview.
        logged = len(self.read_log())
        self.click_until(self.middle(cards["card %d" % PLAIN]), lambda: "预览 HTML" in self.menu_entries(logged),
                         "the card's menu", button=3)
        entry = self.menu_entries(logged)["预览 HTML"]
        # The menu closes when the entry takes the click, however long the window manager
        # then takes to map the preview.
        preview = self.click_until(self.middle(entry), lambda: self.window_named("预览 HTML"), "the export preview",
                                   taken=lambda: not self.state().get("menus"))
        wait_until(lambda: self.active_is(preview), 10, "the export preview to take the keyboard")
        assert self.shelf_window() == shelf, "the shelf went away"
        # The window manager may still be placing the frame when it first reports it: wait for
        # where it ends up, which must be on the screen.
        on_screen = lambda g: g if g and g[1] >= 0 and g[1] + g[3] <= SCREEN[1] else None
        try:
            left, top, width, height = wait_until(lambda: on_screen(self.frame_geometry(preview)), 10,
                                                "the preview's frame on the screen")
        except AssertionError:
            raise AssertionError("the preview's frame is off the screen: %r" % (self.frame_geometry(preview),))
        client = self.client_geometry(preview)
        # Its title bar and the header with "导出…" (right-aligned, 16 in) are in sight,
        # over the shelf where the two overlap.
        title = (left + width // 4, top + 6)
        export = (client[0] + client[2] - 16 - 24, client[1] + 25)
        wait_until(lambda: self.window_at(*title) == preview, 10, "the preview's title bar over the shelf")
        assert self.window_at(*export) == preview, "the preview's export button is hidden"
        shot = self.grab("shelf-export-preview")
        if title[1] < 281:
            assert self.pixel(shot, *title) != self.pixel(before, *title), "the title bar is drawn under the shelf"

        # "导出…" opens the save dialog, over the shelf as well.
        dialog = self.click_until(export, lambda: self.window_named("导出 HTML"), "the save dialog",
                                  taken=lambda: "导出 HTML" in self.state().get("shown", []))
        wait_until(lambda: self.active_is(dialog), 10, "the save dialog to take the keyboard")
        # Below the shelf where the screen leaves room, once the window manager has placed it
        # and the shelf has moved it there (its first reported frame may precede that move).
        below = lambda g: g if g and g[1] >= 281 and g[1] + g[3] <= SCREEN[1] else None
        try:
            left, top, width, height = wait_until(lambda: below(self.frame_geometry(dialog)), 10,
                                                "the dialog's frame below the shelf")
        except AssertionError:
            raise AssertionError("the dialog's frame is not below the shelf: %r" % (self.frame_geometry(dialog),))
        wait_until(lambda: self.window_at(left + width // 2, top + 4) == dialog, 10, "the dialog's title bar in sight")
        self.grab("shelf-save-dialog")
        self.key_until("Escape", lambda: not self.window_named("导出 HTML"), "the dialog to close")

        # The shelf goes: the preview is an ordinary window again, and another program's
        # window comes up over it.
        wait_until(lambda: self.active_is(preview), 10, "the preview to have the keyboard again")
        self.hide_shelf()
        wait_until(lambda: self.transient_for(preview) != shelf, 10, "the preview to be let go")
        subprocess.run(["xdotool", "windowactivate", "--sync", self.target], env=self.env, check=True, timeout=10)
        target = self.frame_geometry(self.target)
        point = (target[0] + target[2] // 2, target[1] + target[3] // 2)
        wait_until(lambda: self.window_at(*point) == self.target, 10, "the other program's window over the preview")
        self.close_as_title_bar_does(preview)
        wait_until(lambda: not self.window_named("预览 HTML"), 10, "the preview to close")

    def open_text_preview(self, row, card):
        """Space over a card: the text preview, with the keyboard."""
        self.key_on_card(self.middle(card), "space", 0x20, self.PREVIEW, "Space on the card")
        title = "全文预览 · " + CLIPS[row][0].splitlines()[0].lstrip("# ")
        preview = wait_until(lambda: self.window_named(title), 10, "the preview")
        if row != MARKDOWN:
            wait_until(lambda: self.active_is(preview), 10, "the preview to take the keyboard")
        return title, preview

    def markdown_preview_takes_the_keyboard(self):
        self.mouse(*ASIDE)
        shelf = self.show_shelf()
        card = self.logged_rects(r"(card \d+)")["card %d" % MARKDOWN]
        for key in ("Escape", "space"):
            title, _ = self.open_text_preview(MARKDOWN, card)
            # The rendered page shows in a web view (for which the window may be made
            # anew): the preview has the keyboard once the page is there.
            wait_until(lambda: self.window_named(title) and self.page_drawn(self.window_named(title)), 20,
                     "the rendered page")
            preview = self.window_named(title)
            wait_until(lambda: self.active_is(preview), 10, "the Markdown preview to take the keyboard")
            self.grab("shelf-markdown-preview")
            self.key_until(key, lambda: not self.window_named(title), "%s to close the Markdown preview" % key)
            wait_until(lambda: self.active_is(shelf), 10, "the shelf to take the keyboard back")
        self.hide_shelf()

    def title_bar_close_gives_the_keyboard_back(self):
        self.mouse(*ASIDE)
        shelf = self.show_shelf()
        card = self.logged_rects(r"(card \d+)")["card %d" % PLAIN]
        # The close button at the right end of the title bar.
        title, preview = self.open_text_preview(PLAIN, card)
        left, top, width, height = self.frame_geometry(preview)
        self.click_until((left + width - 11, top + 9), lambda: not self.window_named(title),
                         "the title bar's close button to close the preview")
        wait_until(lambda: self.active_is(shelf), 10, "the shelf to take the keyboard back")
        assert stays_false(lambda: self.shelf_window() is None, 1.0), "closing the preview hid the shelf"

        # The window manager is busy for a while when the preview closes: the shelf waits
        # for the keyboard instead of taking its absence for a click elsewhere.
        title, preview = self.open_text_preview(PLAIN, card)
        with self.window_manager_paused():
            self.close_as_title_bar_does(preview)
            wait_until(lambda: not self.is_viewable(preview), 10, "the preview to close")
            hidden = not stays_false(lambda: self.shelf_window() is None, 1.2)
        assert not hidden, "the shelf went away while the window manager was busy"
        wait_until(lambda: self.active_is(shelf), 10, "the shelf to take the keyboard back")
        assert stays_false(lambda: self.shelf_window() is None, 1.0), "the shelf went away"
        self.hide_shelf()

    def an_open_window_stays_under_the_shelf(self):
        """A window of the program that was open before the shelf came up (the history
        window here, the settings window alike) stays under the always-on-top shelf when
        the text preview closes, though the window manager hands it the keyboard on the
        way back to the shelf; the shelf's cards stay in sight."""
        second = subprocess.run([os.environ["VASTEL_BIN"]], env=self.env, capture_output=True, timeout=30)
        assert second.returncode == 0, second
        history = wait_until(lambda: self.window_named("Vastel · 剪贴板"), 15, "the history window")
        wait_until(lambda: self.active_is(history), 10, "the history window to have the keyboard")
        # Settled: a presentation still on its way under load would bring it up over the
        # shelf as a window the program shows (rightly), and this is not about that.
        assert stays_false(lambda: not self.active_is(history), 1.0), "the history window lost the keyboard"
        self.mouse(*ASIDE)
        shelf = self.show_shelf()
        card = self.logged_rects(r"(card \d+)")["card %d" % PLAIN]
        # A point of the shelf over the history window, beside the card (where the
        # pointer rests while the preview is open).
        left, top, width, height = wait_until(lambda: self.frame_geometry(history), 10, "the history window's frame")
        shelf_frame = self.frame_geometry(shelf)
        point = (max(left, shelf_frame[0]) + 20, max(top, shelf_frame[1]) + 20)
        assert point[1] < min(top + height, shelf_frame[1] + shelf_frame[3]), (shelf_frame, (left, top, width, height))
        wait_until(lambda: self.window_at(*point) == shelf, 10, "the shelf over the history window")
        for key in ("Escape", "space"):
            title, preview = self.open_text_preview(PLAIN, card)
            self.key_until(key, lambda: not self.window_named(title), "%s to close the preview" % key)
            wait_until(lambda: self.active_is(shelf), 10, "the shelf to take the keyboard back")
            if not stays_false(lambda: self.window_at(*point) != shelf, 1.5):
                top = self.window_at(*point)
                raise AssertionError("%s (%s) came up over the shelf after %s closed the preview (history %s, owned by %s)"
                                     % (top, self.run_tool("xdotool", "getwindowname", top or "0"), key, history,
                                        self.transient_for(history)))
            assert self.transient_for(history) != shelf
        self.grab("shelf-over-an-open-window")
        self.hide_shelf()
        self.close_as_title_bar_does(history)
        wait_until(lambda: not self.window_named("Vastel · 剪贴板"), 10, "the history window to close")

    def favourite(self, text):
        return any(item.get("favorite") for item in self.history() if item["text"] == text)

    def keys_act_under_a_resting_pointer(self):
        for mode in ("clothesline", "grid", "list"):
            # Where the cards are: the shelf drops at the same place every time.
            self.mouse(*ASIDE)
            logged = len(self.read_log())
            self.show_shelf()
            if mode != "clothesline":
                button = self.logged_rects(r"mode button (\w+)", logged)[mode]
                self.click_until(self.middle(button), lambda: self.stored("shelfMode") == mode, "the mode " + mode)
                self.hide_with("Escape")
                logged = len(self.read_log())
                self.show_shelf()
            rows = self.logged_rects(r"((?:card|cell) \d+)", logged)
            name = "card 0" if mode == "clothesline" else "cell 0"
            assert name in rows, rows
            self.hide_with("Escape")

            # The pointer rests over the first card or row while the shelf comes up.
            self.mouse(*self.middle(rows[name]))
            first = self.history()[0]["text"]
            for turn in range(3):
                expected = not self.favourite(first)
                self.show_shelf()
                self.key("ctrl+d")
                wait_until(lambda: self.favourite(first) == expected, 5,
                         "Ctrl+D under a resting pointer (%s, turn %d)" % (mode, turn + 1))
                self.hide_with("Escape")

        # Ctrl+P and Delete as well (in the list, the last mode).
        first = self.history()[0]
        self.show_shelf()
        opened = self.read_log().count("note opened")
        self.key_until("ctrl+p", lambda: self.read_log().count("note opened") > opened, "Ctrl+P to pin a note")
        note = wait_until(lambda: self.window_named("便签"), 10, "the note's window")
        wait_until(lambda: self.active_is(note), 10, "the note to take the keyboard")
        self.close_note(lambda: not self.window_named("便签"))
        self.hide_shelf()
        self.show_shelf()
        self.key("Delete")
        wait_until(lambda: self.history() and all(item["id"] != first["id"] for item in self.history()), 10,
                 "Delete under a resting pointer")
        self.hide_with("Escape")


if __name__ == "__main__":
    sys.exit(main())
