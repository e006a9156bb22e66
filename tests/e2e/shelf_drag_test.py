"""Dragging shelf cards into another program, under Xvfb: a small Qt window takes the
drops and reports the formats and bytes it received. Each card is pressed, moved and
released with xdotool, with the key held that chooses the form: plain text without a
key, RTF (which LibreOffice opens) and its plain text with Alt, an HTML table and
tab-separated rows with Shift, the picture of an image clip, the address of a file.
No window manager runs: openbox would take Alt and a drag for moving the window.
With VASTEL_SCREENSHOT_DIR set, screenshots are kept there."""

import base64
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import uuid

from e2e_support import SKIP, png_bytes, wait_until
from shelf_support import REFERENCE, ShelfRun

NEEDED = ["Xvfb", "xdotool", "soffice"]

PLAIN = "Plain words to drop 拖放"
WORD = "# 周报 Weekly\n\n**粗体 bold** and *italic* text"
TABLE = "| 名称 | 数量 |\n|---|---|\n| apple | 3 |\n| 梨 | 12 |"


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", data[:16]
    return struct.unpack(">II", data[16:24])


def main():
    missing = [tool for tool in NEEDED if not shutil_which(tool)]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    try:
        __import__("Xlib")
    except ImportError as error:
        print("skipped: %s" % error)
        return SKIP
    if os.environ.get("VASTEL_E2E_DISPLAY") != "1":
        env = dict(os.environ, WITH_WM="0", VASTEL_E2E_DISPLAY="1")
        return subprocess.call([os.path.join(os.environ["VASTEL_TEST_SUPPORT"], "with-xvfb.sh"), sys.executable,
                                os.path.abspath(__file__)], env=env)
    with tempfile.TemporaryDirectory(prefix="vastel-drag-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def shutil_which(tool):
    import shutil

    return shutil.which(tool)


class Scenario(ShelfRun):
    def __init__(self, root):
        super().__init__(root)
        self.env["QT_LOGGING_RULES"] = ("app.vastel.clipboard.shelf.debug=true;"
                                        "app.vastel.clipboard.shelf.drag.info=true")
        self.report = os.path.join(root, "drops.jsonl")
        self.file = os.path.join(root, "报告 report.txt")
        with open(self.file, "w") as f:
            f.write("dropped file\n")
        self.receiver = None

    def seed(self, pinned=True):
        os.makedirs(os.path.dirname(self.history_path), mode=0o700, exist_ok=True)
        os.makedirs(os.path.dirname(self.preferences_path), mode=0o700, exist_ok=True)
        now = time.time() - REFERENCE
        base = {"source": "Editor", "pinned": False}
        items = [
            dict(base, kind="text", text=PLAIN),
            dict(base, kind="text", text=WORD),
            dict(base, kind="text", text=TABLE),
            dict(base, kind="image", image=base64.b64encode(png_bytes(30, 20, (0x20, 0x80, 0xE0))).decode()),
            dict(base, kind="files", filePaths=[self.file, "/tmp/second-is-not-dragged"]),
        ]
        for index, item in enumerate(items):
            item.update(id=str(uuid.uuid4()).upper(), createdAt=now - 60 * (index + 1), fingerprint="%064x" % index)
        with open(self.history_path, "w", encoding="utf-8") as f:
            json.dump(items, f, ensure_ascii=False)
        # Pinned, so that the shelf stays whatever takes the keyboard after a drop.
        preferences = {"hasOpened": True, "AppleLanguages": ["zh-Hans"], "shelfPinned": pinned}
        with open(self.preferences_path, "w", encoding="utf-8") as f:
            json.dump(preferences, f)

    def show(self):
        logged = self.read_log().count("search button")
        self.key("ctrl+alt+space")
        wait_until(self.shelf_window, 10, "the shelf")
        wait_until(lambda: self.read_log().count("search button") > logged, 10, "the shelf's layout")

    def drops(self):
        if not os.path.exists(self.report):
            return []
        with open(self.report, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def drag(self, card, modifier=None):
        """Drags a card onto the receiver with `modifier` held; gives what it received."""
        before = len(self.drops())
        x, y = self.centre("card %d" % card)
        xdo = lambda *a: subprocess.run(["xdotool"] + [str(v) for v in a], env=self.env, check=True, timeout=10)
        dragging = self.read_log().count("dragging clip as")
        xdo("mousemove", x, y)
        time.sleep(0.3)  # the hover, which nothing reports
        if modifier:
            xdo("keydown", modifier)
        xdo("mousedown", 1)
        # Far enough to start the drag, then over to the receiver in small steps.
        for step in range(1, 16):
            xdo("mousemove", x + (640 - x) * step // 15, y + (610 - y) * step // 15)
            time.sleep(0.05)
        wait_until(lambda: self.read_log().count("dragging clip as") > dragging, 10, "the drag of card %d" % card)
        xdo("mousemove", 645, 612)
        # The receiver's answer to the drag's position goes between the two programs
        # over X and is reported by neither.
        time.sleep(0.3)
        xdo("mouseup", 1)
        if modifier:
            xdo("keyup", modifier)
        wait_until(lambda: len(self.drops()) > before or None, 10, "the drop of card %d" % card)
        drop = self.drops()[-1]
        return drop["formats"], {k: base64.b64decode(v) for k, v in drop["data"].items()}

    def run(self):
        self.seed()
        self.start()
        self.receiver = subprocess.Popen([os.path.join(os.environ["VASTEL_BUILD_DIR"], "tests", "e2e",
                                                       "drop_receiver"), self.report], env=self.env)
        try:
            wait_until(lambda: self.visible_windows("^drop-receiver$"), 10, "the receiver")
            self.mouse(640, 100)
            self.show()
            self.screenshot("shelf-drag-cards")
            self.plain()
            self.word()
            self.excel()
            self.image()
            self.files()
            self.screenshot("shelf-drag-after")
            self.stop()
        except BaseException:
            print(self.read_log())
            raise
        finally:
            if self.process and self.process.poll() is None:
                self.process.kill()
            self.receiver.kill()

    def plain(self):
        formats, data = self.drag(0)
        assert "text/plain" in formats, formats
        assert not any(f in formats for f in ("text/rtf", "text/html", "text/uri-list")), formats
        assert data["text/plain"].decode("utf-8") == PLAIN, data["text/plain"]

    def word(self):
        formats, data = self.drag(1, "alt")
        assert formats[0] == "text/rtf", formats
        assert "text/plain;charset=utf-8" in formats, formats
        assert "text/html" not in formats, formats
        assert data["text/rtf"].startswith(b"{\\rtf1"), data["text/rtf"][:40]
        # The document's plain text, not the Markdown source.
        plain = data["text/plain;charset=utf-8"].decode("utf-8")
        assert plain == "周报 Weekly\n\n粗体 bold and italic text", plain
        # LibreOffice opens the RTF and finds the text in it.
        rtf = os.path.join(self.root, "dropped.rtf")
        with open(rtf, "wb") as f:
            f.write(data["text/rtf"])
        text_path = self.office(rtf, ["--convert-to", "txt:Text (encoded):UTF8"], "txt")
        with open(text_path, encoding="utf-8-sig") as f:
            text = f.read()
        for words in ("周报 Weekly", "粗体 bold", "italic"):
            assert words in text, text

    def excel(self):
        formats, data = self.drag(2, "shift")
        assert formats[:2] == ["text/html", "text/plain;charset=utf-8"], formats
        assert "text/rtf" not in formats, formats
        html = data["text/html"].decode("utf-8")
        assert "<table" in html and "名称" in html and "梨" in html, html
        assert data["text/plain;charset=utf-8"].decode("utf-8") == "名称\t数量\napple\t3\n梨\t12", data

    def image(self):
        # Alt does not matter for a picture.
        formats, data = self.drag(3, "alt")
        assert "image/png" in formats, formats
        assert "text/rtf" not in formats, formats
        assert png_size(data["image/png"]) == (30, 20), png_size(data["image/png"])

    def files(self):
        formats, data = self.drag(4)
        assert "text/uri-list" in formats, formats
        uris = [line for line in data["text/uri-list"].decode().splitlines() if line and not line.startswith("#")]
        from urllib.parse import quote

        assert uris == ["file://" + quote(self.file)], uris


if __name__ == "__main__":
    sys.exit(main())
