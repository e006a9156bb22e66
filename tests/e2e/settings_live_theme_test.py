"""The settings window of the running program under Xvfb with openbox, in Chinese and in
English, after the theme is switched live with the general page's picker (light, then
dark, then light again): the general page's note is drawn in the secondary colour of the
new appearance at once (on the dark window a mid grey, not the light theme's near-black),
and every page and editor is drawn in the new theme. With VASTEL_E2E_SHOTS set, pictures
of each page, screen by screen as it scrolls (<page>.png, <page>-2.png, ...), and of each
editor are kept there as <lang>-<theme>/<name>.png, to be looked at."""

import base64
import hashlib
import json
import os
import sys
import tempfile

from e2e_support import on_private_display, wait_until
from history_window_support import Program
from settings_window_support import PAGES, SettingsWindow

NEEDED = ["Xvfb", "openbox", "xdotool", "xclip"]
# The secondary colour of notes: the placeholder text of each palette as it lands on the
# window (light: black at half strength on #EFEFEF; dark: #808080), made readable there
# (4.5 : 1): a shade darker in light, lighter in dark.
SECONDARY = {"light": (107, 107, 107), "dark": (153, 153, 153)}


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    for language in ("zh-Hans", "en"):
        with tempfile.TemporaryDirectory(prefix="vastel-theme-") as root:
            Scenario(root, language).run()
    print("ok")
    return 0


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def contrast(a, b):
    def luminance(colour):
        def channel(value):
            value /= 255.0
            return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4
        r, g, b = (channel(c) for c in colour)
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def ground_and_ink(rows):
    """The colour covering most of the picture, and the one standing out most against it."""
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    ground = max(counts, key=counts.get)
    ink = max(counts, key=lambda pixel: contrast(pixel, ground))
    return ground, ink


def lightness(rows):
    return sum(sum(pixel) for row in rows for pixel in row) / (3 * 255.0 * sum(len(row) for row in rows))


class Scenario:
    def __init__(self, root, language):
        self.language = language
        self.tag = "zh" if language.startswith("zh") else "en"
        # An agent tool connected before, so that the MCP list shows its "断开".
        client = {"id": "6D2C5A4E-1B7F-4F7A-9C3E-2B8D0E1F4A55", "kind": "cursor", "name": "Cursor",
                  "tokenSHA256": hashlib.sha256(b"token").hexdigest(), "connectedAt": 0}
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": [language], "theme": "light",
                                      "mcpEnabled": True, "mcpPort": free_port(),
                                      "mcpClients": base64.b64encode(json.dumps([client]).encode()).decode()})
        self.window = SettingsWindow(self.program)
        self.shots = os.environ.get("VASTEL_E2E_SHOTS")

    def run(self):
        p = self.program
        try:
            p.start("--show-settings=general")
            self.window.wait(lambda s: s["window"]["visible"] and s["page"] == "general", "the general page", 20)
            # A few clips, so that the overview has figures (the stored file some hundred bytes).
            for number, text in enumerate(["Quarterly report: revenue up 12%", "https://example.com/report?id=7",
                                           "# Minutes\n\n- budget approved\n- next meeting on Friday"]):
                p.copy(text.encode())
                wait_until(lambda: len(p.history()) == number + 1, 10, "clip %d in history.json" % (number + 1))
            for theme in ("dark", "light"):
                self.switch(theme)
                self.every_page(theme)
                self.editors(theme)
        except BaseException:
            print(p.read_log())
            raise
        finally:
            p.stop()

    # The theme, switched as a user does: a click on the general page's picker.
    def switch(self, theme):
        w, p = self.window, self.program
        self.open_page("general")
        picker = w.control("themePicker")
        # Three tiles side by side: system, light, dark.
        third = picker["w"] // 3
        tile = dict(picker, x=picker["x"] + (2 if theme == "dark" else 1) * third, w=third)
        # A tile clicked again chooses the same theme.
        w.click_until(lambda s: tile, lambda s: p.preferences().get("theme") == theme, "the theme %s stored" % theme)
        content = w.state()["content"]
        wait_until(lambda: (lightness(self.pixels(content)) < 0.35) == (theme == "dark"), 10,
                 "the window drawn %s" % theme)
        # The note under the clipboard switch, in the new secondary colour: as grey as the
        # appearance says, on the right side of the window's lightness.
        note = w.control("recordingNote")
        from xshot import settled
        settled(area=(note["x"], note["y"], note["w"], note["h"]))
        ground, ink = ground_and_ink(self.pixels(note))
        expected = SECONDARY[theme]
        assert all(abs(a - b) <= 12 for a, b in zip(ink, expected)), (theme, ink, expected, ground)
        assert (sum(ink) > sum(ground)) == (theme == "dark"), (theme, ink, ground)
        assert contrast(ink, ground) >= 4.5, (theme, ink, ground)

    def every_page(self, theme):
        for page, _ in PAGES:
            state = self.open_page(page)
            content = state["content"]
            from xshot import settled
            settled(area=(content["x"], content["y"], content["w"], content["h"]))
            mean = lightness(self.pixels(content))
            assert (mean < 0.35) if theme == "dark" else (mean > 0.7), (page, theme, mean)
            self.screens(theme, page, state["window"]["window"], content)

    def editors(self, theme):
        w = self.window
        # The Word template editor on its card, and the image style sheet.
        self.open_page("export")
        state = w.click_control("editTemplateButton", lambda s: s["editor"].get("controls") and s["editor"].get("viewport"),
                                "the template editor")
        self.check(theme, "template-editor", area=state["content"])
        self.screens(theme, "template-editor", state["window"]["window"], state["editor"]["viewport"])
        w.key_until("Escape", lambda s: not s["editor"], "the template editor closed")
        self.dialog(theme, "style-editor", w.control("newStyleButton"))

        # The prompt editor of a stored template (with its 删除), and the port dialog.
        self.open_page("ai")
        self.dialog(theme, "prompt-editor", w.in_sight(lambda s: s["templates"][0]["edit"], "the first template's pencil"))
        self.dialog(theme, "port-dialog", w.control("mcpChangePort"))

        # The chooser of applications to ignore.
        self.open_page("privacy")
        self.dialog(theme, "app-chooser", w.control("addIgnoredApp"))

    def dialog(self, theme, name, button):
        """Opens a dialog with a click on `button`, looks at it (screen by screen where its
        form scrolls) and closes it with Escape."""
        w = self.window
        state = w.click_until(lambda s: button, lambda s: s["dialog"].get("window"), "the " + name)
        window = state["dialog"]["window"]
        self.check(theme, name, window=window)
        if state["dialog"].get("viewport"):
            self.screens(theme, name, window, state["dialog"]["viewport"])
        else:
            self.shot(theme, name, window)
        w.key_until("Escape", lambda s: not s["dialog"], "the %s closed" % name)

    # Helpers.
    def open_page(self, page):
        return self.window.open_page(page)

    def pixels(self, rect):
        from xshot import screen_pixels
        _, _, rows = screen_pixels(area=(rect["x"], rect["y"], rect["w"], rect["h"]))
        return rows

    def check(self, theme, name, window=None, area=None):
        """The window (or the area of the screen) is drawn in the theme."""
        from xshot import screen_pixels, settled
        if area is None:
            settled(window_id=int(window))
        else:
            settled(area=(area["x"], area["y"], area["w"], area["h"]))
        if area is None:
            _, _, rows = screen_pixels(window_id=int(window))
        else:
            rows = self.pixels(area)
        mean = lightness(rows)
        assert (mean < 0.35) if theme == "dark" else (mean > 0.7), (name, theme, mean)

    def screens(self, theme, name, window, area):
        """Pictures of `window` screen by screen as `area` (a visible part from the state)
        scrolls down to its end, with the wheel over its scroll bar (never over a control)."""
        previous = self.shot(theme, name, window)
        for screen in range(2, 16):
            if not previous or not self.window.wheel(area, down=True, notches=6):
                return
            from xshot import settled
            settled(window_id=int(window))
            shot = self.shot(theme, "%s-%d" % (name, screen), window)
            if open(previous, "rb").read() == open(shot, "rb").read():
                os.remove(shot)
                return
            previous = shot

    def shot(self, theme, name, window):
        if not self.shots:
            return None
        from xshot import grab
        folder = os.path.join(self.shots, "%s-%s" % (self.tag, theme))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".png")
        grab(path, int(window))
        return path


if __name__ == "__main__":
    sys.exit(main())
