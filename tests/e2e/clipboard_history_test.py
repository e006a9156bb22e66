"""The running program against the real X11 clipboard, under Xvfb with openbox:
copies made by other programs land in history.json (newest first, de-duplicated, with
HTML, images and files), concealed content, recording off and ignored applications are
left alone, the convert and table hot keys leave RTF, HTML and TSV that LibreOffice
reads, a second launch hands over to the first, and SIGTERM keeps the last capture."""

import base64
import contextlib
import csv
import html.parser
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

SKIP = 77
NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xprop", "xmessage", "soffice"]


def on_private_display(script, tools, modules):
    """None when the script already runs on a private X display with a window manager
    and has the tools and Python modules it needs; else the exit code to end with:
    skipped when something is missing, or the script's own run on such a display."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    for module in modules:
        try:
            __import__(module)
        except ImportError as error:
            print("skipped: %s" % error)
            return SKIP
    if os.environ.get("VASTEL_E2E_DISPLAY") == "1":
        return None
    env = dict(os.environ, WITH_WM="1", VASTEL_E2E_DISPLAY="1")
    return subprocess.call([os.path.join(os.environ["VASTEL_TEST_SUPPORT"], "with-xvfb.sh"),
                            sys.executable, os.path.abspath(script)], env=env)


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "openpyxl"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-e2e-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(0.05)


def stays_false(condition, duration):
    """Checks for `duration` seconds (well over one poll and one save) that nothing happens."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if condition():
            return False
        time.sleep(0.05)
    return True


def png_bytes(width, height, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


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


class Scenario:
    def __init__(self, root):
        self.root = root
        self.env = dict(os.environ)
        for name in ("data", "config", "home", "runtime", "office", "files"):
            os.makedirs(os.path.join(root, name), mode=0o700)
        self.env.update(XDG_DATA_HOME=os.path.join(root, "data"), XDG_CONFIG_HOME=os.path.join(root, "config"),
                        HOME=os.path.join(root, "home"), XDG_RUNTIME_DIR=os.path.join(root, "runtime"),
                        QT_LOGGING_RULES="app.vastel.clipboard.store.debug=true", LC_ALL="C.UTF-8")
        self.env.pop("QT_QPA_PLATFORM", None)  # the program chooses xcb itself
        self.history_path = os.path.join(root, "data", "Vastel", "history.json")
        self.preferences_path = os.path.join(root, "config", "Vastel", "preferences.json")
        self.process = None
        self.log_path = None
        self.launches = 0
        self.owners = []

    # The program.
    def start(self):
        self.launches += 1
        self.log_path = os.path.join(self.root, "vastel-%d.log" % self.launches)
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([os.environ["VASTEL_BIN"]], env=self.env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        wait_for(lambda: "launched" in self.read_log() or self.process.poll() is not None, 20, "the launch")
        assert self.process.poll() is None, "vastel ended at start:\n" + self.read_log()

    def read_log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    @contextlib.contextmanager
    def reporting(self):
        """Prints the program's log when the block fails, and never leaves it running."""
        try:
            yield self
        except BaseException:
            if self.log_path:
                print(self.read_log())
            raise
        finally:
            if self.process and self.process.poll() is None:
                self.process.kill()

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        assert self.process.wait(20) == 0, "vastel did not end cleanly:\n" + self.read_log()
        self.log.close()

    def history(self):
        try:
            with open(self.history_path, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return []

    def top(self):
        items = self.history()
        return items[0] if items else None

    def top_text_is(self, text):
        top = self.top()
        return top is not None and top.get("text") == text

    def texts(self):
        return [item.get("text") for item in self.history()]

    # Other programs on the clipboard.
    def xclip_copy(self, data, target=None):
        command = ["xclip", "-selection", "clipboard", "-i"]
        if target:
            command += ["-t", target]
        subprocess.run(command, input=data, env=self.env, check=True, timeout=10)

    def owner_copy(self, targets):
        from clipboard_owner import ClipboardOwner

        for owner in self.owners:
            owner.close()
        self.owners = [ClipboardOwner(targets)]

    def clipboard(self, target):
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target], env=self.env,
                                capture_output=True, timeout=10)
        return result.stdout if result.returncode == 0 else None

    def targets(self):
        data = self.clipboard("TARGETS")
        return data.decode().split() if data else []

    def press(self, keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", keys], env=self.env, check=True, timeout=10)

    def active_window_class(self):
        result = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], env=self.env, capture_output=True, text=True)
        window = result.stdout.strip().split()[-1] if result.returncode == 0 else "0x0"
        if window in ("0x0", "found."):
            return ""
        result = subprocess.run(["xprop", "-id", window, "WM_CLASS"], env=self.env, capture_output=True, text=True)
        return result.stdout

    # LibreOffice, with a private profile.
    def office(self, source, arguments, extension):
        out = os.path.join(self.root, "office", "out")
        subprocess.run(["soffice", "--headless", "--norestore",
                        "-env:UserInstallation=file://" + os.path.join(self.root, "office", "profile")]
                       + arguments + ["--outdir", out, source], env=self.env, check=True, timeout=180,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        result = os.path.join(out, os.path.splitext(os.path.basename(source))[0] + "." + extension)
        assert os.path.exists(result), "LibreOffice wrote nothing for " + source
        return result

    def workbook_rows(self, path):
        import openpyxl

        rows = []
        for row in openpyxl.load_workbook(path).active.iter_rows(values_only=True):
            cells = ["" if value is None else str(value) for value in row]
            while cells and cells[-1] == "":
                cells.pop()
            rows.append(cells)
        return rows

    def save(self, name, data):
        path = os.path.join(self.root, "office", name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    # The scenario.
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
        self.xclip_copy(b"hello from another program")
        wait_for(lambda: self.top_text_is("hello from another program"), 2.0 + (time.monotonic() - start),
                 "the copy at the top of history.json")
        first = self.top()
        assert first["kind"] == "text", first

        self.xclip_copy(b"something else")
        wait_for(lambda: self.top_text_is("something else"), 5, "the second copy")
        self.xclip_copy(b"hello from another program")
        wait_for(lambda: self.top_text_is("hello from another program"), 5, "the repeated copy moved to the top")
        assert self.texts().count("hello from another program") == 1, self.texts()
        assert self.top()["id"] == first["id"], "the repeated copy is a new clip"

        self.owner_copy({"UTF8_STRING": "styled words".encode(), "text/html": b"<p><b>styled</b> words</p>"})
        wait_for(lambda: self.top_text_is("styled words"), 5, "text with HTML")
        assert base64.b64decode(self.top()["originalHTML"]) == b"<p><b>styled</b> words</p>", self.top()

        picture = png_bytes(4, 3, (200, 30, 30))
        self.xclip_copy(picture, "image/png")
        wait_for(lambda: (self.top() or {}).get("kind") == "image", 5, "the PNG as an image clip")
        assert base64.b64decode(self.top()["image"]) == picture

        paths = []
        for name in ("report.pdf", "notes with space.txt"):
            path = os.path.join(self.root, "files", name)
            with open(path, "w") as f:
                f.write(name)
            paths.append(path)
        uri_list = "".join("file://" + p.replace(" ", "%20") + "\r\n" for p in paths)
        self.xclip_copy(uri_list.encode(), "text/uri-list")
        wait_for(lambda: (self.top() or {}).get("kind") == "files", 5, "the files clip")
        assert self.top()["filePaths"] == paths, self.top()

    def refusals(self):
        count = len(self.history())
        self.owner_copy({"UTF8_STRING": b"hunter2 secret", "x-kde-passwordManagerHint": b"secret"})
        assert stays_false(lambda: "hunter2 secret" in self.texts(), 1.8), "a concealed copy was captured"

        # An ignored application in front.
        viewer = subprocess.Popen(["xmessage", "-name", "xmessage", "ignored application"], env=self.env)
        try:
            wait_for(lambda: "xmessage" in self.active_window_class().lower(), 10, "the ignored application in front")
            self.xclip_copy(b"copied in an ignored application")
            assert stays_false(lambda: "copied in an ignored application" in self.texts(), 1.8), \
                "a copy in an ignored application was captured"
        finally:
            viewer.terminate()
            viewer.wait(10)
        wait_for(lambda: "xmessage" not in self.active_window_class().lower(), 10, "the ignored application gone")
        assert len(self.history()) == count, self.texts()
        # The same content copied from elsewhere later is captured.
        self.xclip_copy(b"copied in an ignored application")
        wait_for(lambda: self.top_text_is("copied in an ignored application"), 5, "the copy outside the application")

    def conversions(self):
        self.xclip_copy(MARKDOWN.encode())
        wait_for(lambda: self.top_text_is(MARKDOWN), 5, "the Markdown in the history")
        count = len(self.history())
        self.press("ctrl+alt+super+w")
        wait_for(lambda: "text/rtf" in self.targets(), 15, "RTF on the clipboard after the convert hot key")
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
        self.xclip_copy(MARKDOWN.encode())
        wait_for(lambda: "text/rtf" not in self.targets(), 5, "the Markdown on the clipboard again")
        self.press("ctrl+alt+super+e")
        wait_for(lambda: "text/html" in self.targets(), 15, "HTML on the clipboard after the table hot key")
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
        wait_for(lambda: "a second launch asked to activate" in self.read_log(), 5, "the first instance activated")

    def terminate_right_after_a_capture(self):
        captured = self.read_log().count("captured a clip")
        self.xclip_copy(b"the very last copy")
        wait_for(lambda: self.read_log().count("captured a clip") > captured, 5, "the last capture")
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
        self.xclip_copy(b"copied while recording is off")
        assert stays_false(lambda: "captured a clip" in self.read_log(), 1.8), "captured while recording was off"
        self.stop()
        assert len(self.history()) == count and "copied while recording is off" not in self.texts()


if __name__ == "__main__":
    sys.exit(main())
