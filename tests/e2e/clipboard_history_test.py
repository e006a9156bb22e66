"""The running program against the real X11 clipboard, under Xvfb with openbox:
copies made by other programs land in history.json (newest first, de-duplicated, with
HTML, images and files), concealed content, recording off and ignored applications are
left alone, the convert and table hot keys leave RTF, HTML and TSV that LibreOffice
reads, a second launch hands over to the first, and SIGTERM keeps the last capture."""

import base64
import csv
import html.parser
import json
import os
import subprocess
import sys
import tempfile
import time

from e2e_support import ProgramRun, on_private_display, png_bytes, stays_false, wait_until
# Scripts written before the helpers moved to tests/support import these from here.
from e2e_support import SKIP, wait_for  # noqa: F401

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xprop", "xmessage", "soffice"]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "openpyxl"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-e2e-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class TextOf(html.parser.HTMLParser):
    """The text of the headings and of the table cells of an HTML page."""

    def __init__(self):
        super().__init__()
        self.headings, self.rows = [], []
        self._heading = self._cell = None

    def handle_starttag(self, tag, attrs):
        if tag in ("h1", "h2", "h3"):
            self._heading = ""
        elif tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self._cell = ""

    def handle_endtag(self, tag):
        if tag in ("h1", "h2", "h3") and self._heading is not None:
            self.headings.append((tag, " ".join(self._heading.split())))
            self._heading = None
        elif tag in ("td", "th") and self._cell is not None:
            self.rows[-1].append(" ".join(self._cell.split()))
            self._cell = None

    def handle_data(self, data):
        if self._heading is not None:
            self._heading += data
        if self._cell is not None:
            self._cell += data


MARKDOWN_TABLE = [["Fruit", "Count", "Note"], ["Apple", "3", "red"], ["梨", "12", "晚熟"]]
MARKDOWN = ("# Quarterly Report\n\nSome **bold** words.\n\n## Figures\n\n"
            "| Fruit | Count | Note |\n|---|---|---|\n| Apple | 3 | red |\n| 梨 | 12 | 晚熟 |\n")


class Scenario(ProgramRun):
    """Copies by other programs, the hot keys and the launches against the running program."""

    def run(self):
        os.makedirs(os.path.dirname(self.preferences_path), mode=0o700)
        with open(self.preferences_path, "w") as f:
            json.dump({"ignoredApps": "xmessage", "hasOpened": True}, f)
        self.start()
        try:
            self.capture()
            self.refusals()
            self.conversions()
            self.second_launch()
            self.terminate_right_after_a_capture()
            self.recording_off()
        except BaseException:
            print(self.read_log())
            raise
        finally:
            for owner in self.owners:
                owner.close()
            if self.process.poll() is None:
                self.process.kill()

    def capture(self):
        start = time.monotonic()
        self.copy(b"hello from another program")
        wait_until(lambda: self.top_text_is("hello from another program"), 2.0 + (time.monotonic() - start),
                 "the copy at the top of history.json")
        first = self.top()
        assert first["kind"] == "text", first

        self.copy(b"something else")
        wait_until(lambda: self.top_text_is("something else"), 5, "the second copy")
        self.copy(b"hello from another program")
        wait_until(lambda: self.top_text_is("hello from another program"), 5, "the repeated copy moved to the top")
        assert self.texts().count("hello from another program") == 1, self.texts()
        assert self.top()["id"] == first["id"], "the repeated copy is a new clip"

        self.owner_copy({"UTF8_STRING": "styled words".encode(), "text/html": b"<p><b>styled</b> words</p>"})
        wait_until(lambda: self.top_text_is("styled words"), 5, "text with HTML")
        assert base64.b64decode(self.top()["originalHTML"]) == b"<p><b>styled</b> words</p>", self.top()

        picture = png_bytes(4, 3, (200, 30, 30))
        self.copy(picture, "image/png")
        wait_until(lambda: (self.top() or {}).get("kind") == "image", 5, "the PNG as an image clip")
        assert base64.b64decode(self.top()["image"]) == picture

        paths = []
        for name in ("report.pdf", "notes with space.txt"):
            path = os.path.join(self.root, "files", name)
            with open(path, "w") as f:
                f.write(name)
            paths.append(path)
        uri_list = "".join("file://" + p.replace(" ", "%20") + "\r\n" for p in paths)
        self.copy(uri_list.encode(), "text/uri-list")
        wait_until(lambda: (self.top() or {}).get("kind") == "files", 5, "the files clip")
        assert self.top()["filePaths"] == paths, self.top()

    def refusals(self):
        count = len(self.history())
        self.owner_copy({"UTF8_STRING": b"hunter2 secret", "x-kde-passwordManagerHint": b"secret"})
        assert stays_false(lambda: "hunter2 secret" in self.texts(), 1.8), "a concealed copy was captured"

        # An ignored application in front.
        viewer = subprocess.Popen(["xmessage", "-name", "xmessage", "ignored application"], env=self.env)
        try:
            wait_until(lambda: "xmessage" in self.active_window_class().lower(), 10, "the ignored application in front")
            self.copy(b"copied in an ignored application")
            assert stays_false(lambda: "copied in an ignored application" in self.texts(), 1.8), \
                "a copy in an ignored application was captured"
        finally:
            viewer.terminate()
            viewer.wait(10)
        wait_until(lambda: "xmessage" not in self.active_window_class().lower(), 10, "the ignored application gone")
        assert len(self.history()) == count, self.texts()
        # The same content copied from elsewhere later is captured.
        self.copy(b"copied in an ignored application")
        wait_until(lambda: self.top_text_is("copied in an ignored application"), 5, "the copy outside the application")

    def conversions(self):
        self.copy(MARKDOWN.encode())
        wait_until(lambda: self.top_text_is(MARKDOWN), 5, "the Markdown in the history")
        count = len(self.history())
        self.press("ctrl+alt+super+w")
        wait_until(lambda: "text/rtf" in self.targets(), 15, "RTF on the clipboard after the convert hot key")
        assert "app.vastel.internal" in self.targets(), self.targets()
        rtf = self.clipboard("text/rtf")
        assert rtf.startswith(b"{\\rtf1"), rtf[:40]
        plain = self.clipboard("UTF8_STRING").decode()
        assert "Quarterly Report" in plain and "#" not in plain, plain
        page = self.office(self.save("converted.rtf", rtf), ["--convert-to", "html"], "html")
        with open(page, encoding="utf-8", errors="replace") as f:
            text = TextOf()
            text.feed(f.read())
        assert ("h1", "Quarterly Report") in text.headings, text.headings
        assert ("h2", "Figures") in text.headings, text.headings
        assert [row for row in text.rows if row] == MARKDOWN_TABLE, text.rows
        assert stays_false(lambda: len(self.history()) != count, 1.5), "the conversion came back as a clip"

        # The table hot key: HTML and TSV that Calc reads as the same cells.
        self.copy(MARKDOWN.encode())
        wait_until(lambda: "text/rtf" not in self.targets(), 5, "the Markdown on the clipboard again")
        self.press("ctrl+alt+super+e")
        wait_until(lambda: "text/html" in self.targets(), 15, "HTML on the clipboard after the table hot key")
        assert "app.vastel.internal" in self.targets(), self.targets()
        page = self.save("table.html", b'<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>'
                         + self.clipboard("text/html") + b"</body></html>")
        workbook = self.office(page, ["--infilter=HTML (StarCalc)", "--convert-to", "xlsx"], "xlsx")
        assert self.workbook_rows(workbook) == MARKDOWN_TABLE, self.workbook_rows(workbook)
        tsv = self.clipboard("UTF8_STRING")
        sheet = self.save("table.tsv", tsv)
        workbook = self.office(sheet, ["--infilter=Text - txt - csv (StarCalc):9,34,76,1", "--convert-to", "xlsx"],
                               "xlsx")
        assert self.workbook_rows(workbook) == MARKDOWN_TABLE, self.workbook_rows(workbook)
        assert list(csv.reader(tsv.decode().splitlines(), delimiter="\t")) == MARKDOWN_TABLE

    def second_launch(self):
        second = subprocess.run([os.environ["VASTEL_BIN"]], env=self.env, capture_output=True, timeout=30)
        assert second.returncode == 0, second
        assert self.process.poll() is None, "the first instance ended"
        wait_until(lambda: "a second launch asked to activate" in self.read_log(), 5, "the first instance activated")

    def terminate_right_after_a_capture(self):
        captured = self.read_log().count("captured a clip")
        self.copy(b"the very last copy")
        wait_until(lambda: self.read_log().count("captured a clip") > captured, 5, "the last capture")
        self.stop()
        assert self.top_text_is("the very last copy"), self.texts()[:3]

    def recording_off(self):
        with open(self.preferences_path) as f:
            preferences = json.load(f)
        preferences["recording"] = False
        with open(self.preferences_path, "w") as f:
            json.dump(preferences, f)
        count = len(self.history())
        self.start()
        self.copy(b"copied while recording is off")
        assert stays_false(lambda: "captured a clip" in self.read_log(), 1.8), "captured while recording was off"
        self.stop()
        assert len(self.history()) == count and "copied while recording is off" not in self.texts()


if __name__ == "__main__":
    sys.exit(main())
