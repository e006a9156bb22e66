"""A long export of the real program, under Xvfb with openbox, driven as a user drives it.

A clip just under the 2 MiB conversion cap, one paragraph over more than a thousand PDF
pages, is exported to PDF from the history window's "导出 PDF" button (the save dialog
answered with xdotool). Its progress shows in a window of its own ("正在导出", the pages
drawn, a "取消" button) while the button waits; the cancel writes nothing and leaves
the program responsive. A second export is running when SIGTERM arrives: the program
ends within seconds with a clip copied just before in history.json, its single-instance
lock is held until the process has gone, and a launch made meanwhile either hands over
to it or starts only after it has ended. In English, on a display of its own, the X
server is killed under a running export: the program ends at once, the history written.
Quitting just after an export has begun, while its long page is still being parsed
(which cannot be broken off), ends the program as soon, and a launch made meanwhile
does not give up on it.

Screenshots of the progress window (Chinese and English) are checked for drawn text
and copied to $VASTEL_E2E_SHOTS when it is set."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from e2e_support import on_private_display, patience, private_display, stays_false, wait_until
from history_window_support import Program, Window, screenshot

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xprop"]

# One paragraph of short Chinese lines (1.7 MB of UTF-8, under the 2 MiB cap): Qt's rich
# text lays it out over more than a thousand pages and draws every page from the whole
# paragraph, which takes far longer than any step of this test waits for.
TITLE = "长文档 Long export"
BIG = "# " + TITLE + "\n\n" + "".join("第%d行，这是一段用来测试长文档导出的中文文字。\n" % i for i in range(24000))
# A long list (1.9 MB, one item a line): Qt's parser alone takes well over ten seconds
# on its page before the first page can be drawn.
LIST_TITLE = "长清单 Long list"
LIST = "# " + LIST_TITLE + "\n\n" + "".join("- 第 %05d 项：**进度** 正常，item %05d of the long list.\n" % (i, i)
                                          for i in range(28000))
# What each language shows.
TEXTS = {
    "zh": {"dialog": "导出 PDF", "window": "正在导出", "message": "正在导出“%s”…", "pages": r"^第 (\d+) / (\d+) 页$",
           "cancel": "取消"},
    "en": {"dialog": "Export PDF", "window": "Exporting", "message": "Exporting “%s”…", "pages": r"^Page (\d+) of (\d+)$",
           "cancel": "Cancel"},
}
# How long the program may take to end once asked (or once its display is gone) on a
# quiet machine, stretched by the load as the parse it must not wait for is; the export
# alone would take minutes.
ENDS_WITHIN = 6


def ends_within_s():
    return ENDS_WITHIN * patience()


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-long-export-") as root:
        chinese = Scenario(os.path.join(root, "zh"), "zh")
        chinese.run(chinese.cancel_then_quit)
        early = Scenario(os.path.join(root, "early"), "zh", text=(LIST_TITLE, LIST))
        early.run(early.quit_while_parsing, early=True)
        with private_display() as display:
            english = Scenario(os.path.join(root, "en"), "en", display)
            english.run(english.display_lost)
    print("ok")
    return 0


class Scenario:
    def __init__(self, root, language, display=None, text=(TITLE, BIG)):
        self.root = root
        self.title, self.text = text
        self.texts = TEXTS[language]
        self.language = language
        self.display = display
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans" if language == "zh" else "en"]})
        if display:
            self.program.env["DISPLAY"] = display.name
        # The export says when it parses its page.
        self.program.env["QT_LOGGING_RULES"] += ";app.vastel.clipboard.export.debug=true"
        self.window = Window(self.program)
        self.folder = os.path.join(root, "files")
        self.lock = os.path.join(root, "runtime", "vastel", "instance.lock")

    # --- the scenarios
    def run(self, then, early=False):
        """Starts the program and exports the long clip to first.pdf; once its pages are
        being drawn (and the progress window was looked at), `then` goes on. An `early`
        `then` goes on at once, given a clip copied just before the export."""
        p = self.program
        try:
            p.start("--show-history")
            self.select_big_clip()
            if early:
                saved = self.copy_just_before("copied before the export 导出前")
                self.start_export("first.pdf")
                then(saved)
                return
            self.start_export("first.pdf")
            progress = self.wait_for_progress("first.pdf")
            self.look_at(progress, "long-export-progress-" + self.language)
            then(progress)
        except BaseException:
            print(p.read_log()[-6000:])
            raise
        finally:
            if p.process.poll() is None:
                p.process.kill()
            p.log.close()

    def quit_while_parsing(self, saved):
        w = self.window
        w.wait(lambda s: s.get("exports"), "the export's progress", 20)
        # Past the making of the page, into its parse, still before the first page.
        wait_until(lambda: "parsing a page of" in self.program.read_log(), 20, "the page's parse")
        state = w.fresh()
        assert state.get("exports") and not re.match(self.texts["pages"], state["exports"][0]["detail"]), state
        self.quit_while_exporting("first.pdf", saved)

    def cancel_then_quit(self, progress):
        self.cancel(progress, "first.pdf")
        self.start_export("second.pdf")
        self.wait_for_progress("second.pdf")
        self.quit_while_exporting("second.pdf")

    def display_lost(self, progress):
        p = self.program
        saved = self.copy_just_before("copied before the display went away")
        self.display.kill()
        status = self.ends_within(time.monotonic(), "the end of the program without its display")
        assert status != 0, "the program ended as if nothing had happened"
        assert "the connection to the display is gone" in p.read_log(), p.read_log()[-3000:]
        assert p.clip_by_text(saved), "the clip copied before the display went away is not in history.json"
        assert not os.path.exists(os.path.join(self.folder, "first.pdf"))
        print("ok: the program ended %s after its display was killed, history written" % self.ended_after)

    # --- the steps
    def select_big_clip(self):
        w, p = self.window, self.program
        w.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
        p.copy(self.text.encode())
        row = w.row(self.title, w.select_row(self.title, 60))
        w.wait(lambda s: w.selected(s) == row["id"] and s["detail"]["applied"] > 0, "the long clip in the detail", 120)

    def start_export(self, name):
        w = self.window
        w.begin_export("exportPDFButton", "the PDF export begun")
        w.answer_file_dialog(self.texts["dialog"], os.path.join(self.folder, name), 30)

    def wait_for_progress(self, name):
        """The progress window once pages are being drawn."""
        w, t = self.window, self.texts

        def drawing(state):
            for entry in state.get("exports", []):
                found = re.match(t["pages"], entry["detail"])
                if entry["window"] == t["window"] and found and 0 < int(found.group(1)) < int(found.group(2)):
                    return entry
            return None

        state = w.wait(drawing, "pages being drawn", 120)
        progress = drawing(state)
        assert progress["message"] == t["message"] % name, progress
        assert progress["cancel"]["text"] == t["cancel"] and progress["cancel"]["enabled"], progress
        assert 0 < progress["bar"]["value"] < progress["bar"]["maximum"], progress
        # The PDF button waits while its export runs.
        assert not w.control("exportPDFButton", state)["enabled"], "the PDF button stayed enabled"
        # It moves on.
        w.wait(lambda s: drawing(s) and drawing(s)["bar"]["value"] > progress["bar"]["value"], "the bar moving on", 30)
        return drawing(w.state())

    def look_at(self, progress, name):
        """A picture of the progress window, checked for drawn text and a filled bar."""
        w = self.window

        def filled(state):
            for entry in state.get("exports", []):
                if entry["bar"]["maximum"] > 0 and entry["bar"]["value"] * 10 >= entry["bar"]["maximum"]:
                    return entry
            return None

        progress = filled(w.wait(filled, "a tenth of the pages drawn", 120))
        path = os.path.join(self.root, name + ".png")
        from xshot import settled
        settled(display_name=self.display.name if self.display else None)
        screenshot(path, self.display.name if self.display else None)
        shots = os.environ.get("VASTEL_E2E_SHOTS")
        if shots:
            os.makedirs(shots, exist_ok=True)
            shutil.copy(path, shots)
        frame = progress["frame"]
        pixels = region(self.display.name if self.display else None, frame)
        assert len(set(pixels)) > 20, "the progress window is drawn in %d colours" % len(set(pixels))
        button = region(self.display.name if self.display else None, progress["cancel"])
        background = max(set(button), key=button.count)
        assert sum(1 for c in button if dark(c) and not dark(background)) > 20, "no text on the cancel button"
        # The drawn part of the bar is in the highlight colour (blue).
        bar = progress["bar"]
        pixels = region(self.display.name if self.display else None, bar)
        columns = {i % bar["w"] for i, (r, g, b) in enumerate(pixels) if b > r + 60 and b > g + 20}
        assert len(columns) >= bar["w"] // 20, "the bar shows no progress: %d coloured columns" % len(columns)

    def cancel(self, progress, name):
        w = self.window
        # Given again only while a state written well after still shows the export.
        w.click_until(lambda s: [e for e in s["exports"] if e["window"] == progress["window"]][0]["cancel"],
                      lambda s: not s.get("exports"), "the export cancelled")
        state = w.wait(lambda s: not s.get("exports") and w.control("exportPDFButton", s)["enabled"],
                       "the export gone and the button back", 20)
        assert state
        # Nothing was written, not even part of a file.
        assert os.listdir(self.folder) == [], os.listdir(self.folder)
        # Still answering: the window's state keeps coming.
        w.fresh()
        assert stays_false(lambda: os.listdir(self.folder) != [], 1), os.listdir(self.folder)
        print("ok: the cancel left nothing and the program answers")

    def copy_just_before(self, text):
        w, p = self.window, self.program
        p.copy(text.encode())
        w.wait(lambda s: text in w.listed(s), "the clip copied just before", 20)
        return text

    def ends_within(self, started, what):
        """The program's status once it has ended, at most ends_within_s() after `started`."""
        p = self.program
        limit = ends_within_s()
        try:
            status = p.process.wait(max(0.1, limit - (time.monotonic() - started)))
        except subprocess.TimeoutExpired:
            raise AssertionError("%s took more than %.0f s" % (what, limit))
        self.ended_after = "%.1f s" % (time.monotonic() - started)
        return status

    def quit_while_exporting(self, name, saved=None):
        p = self.program
        saved = saved or self.copy_just_before("copied before quitting 退出前")
        assert os.path.exists(self.lock), "no single-instance lock"
        p.process.send_signal(signal.SIGTERM)
        # A second launch while the first ends.
        second_log = open(os.path.join(self.root, "second.log"), "w")
        second = subprocess.Popen([os.environ["VASTEL_BIN"]], env=p.env, stdout=second_log, stderr=subprocess.STDOUT)
        started = time.monotonic()
        launched_while_alive = False
        lock_gone_while_alive = False
        limit = ends_within_s()
        while p.process.poll() is None and time.monotonic() - started < limit:
            # Looked at before asking whether the first still runs: if it does now, it
            # did when these were seen.
            lock_gone = not os.path.exists(self.lock)
            with open(second_log.name, encoding="utf-8", errors="replace") as f:
                launched = "launched" in f.read()
            if runs_code(p.process):
                lock_gone_while_alive |= lock_gone
                launched_while_alive |= launched
            time.sleep(0.01)
        assert not lock_gone_while_alive, "the single-instance lock went before the process had ended"
        assert not launched_while_alive, "a second instance started while the first was still ending"
        status = self.ends_within(started, "quitting during an export")
        assert status == 0, "SIGTERM ended the program with %s" % status
        assert p.clip_by_text(saved), "the clip copied just before quitting is not in history.json"
        assert not os.path.exists(os.path.join(self.folder, name)), "the cancelled export wrote its file"
        print("ok: SIGTERM during an export ended the program in %s, history written" % self.ended_after)

        # The launch made meanwhile handed over to the first, or started after it.
        try:
            wait_until(lambda: second.poll() is not None or "launched" in open(second_log.name).read(), 30,
                     "the second launch to hand over or start")
            if second.poll() is None:
                second.send_signal(signal.SIGTERM)
                assert second.wait(20) == 0
            else:
                assert second.returncode == 0, "the second launch ended with %s" % second.returncode
        finally:
            if second.poll() is None:
                second.kill()
            second_log.close()


def runs_code(process):
    """Whether `process` can still run code of its own: not ended, and its memory not
    given back. One whose memory has gone has ended as far as anything it does goes; it
    waits as a zombie until this script collects it, and the next launch rightly takes
    over its lock then (a lock's process whose executable /proc no longer names is gone),
    which under load came before this loop had collected it."""
    if process.poll() is not None:
        return False
    try:
        os.readlink("/proc/%d/exe" % process.pid)
    except OSError:
        return False
    return True


def region(display_name, rect):
    """The pixels of a rectangle of the screen, as RGB tuples."""
    from Xlib import X, display

    d = display.Display(display_name)
    try:
        root = d.screen().root
        data = root.get_image(rect["x"], rect["y"], rect["w"], rect["h"], X.ZPixmap, 0xFFFFFFFF).data
    finally:
        d.close()
    return [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4)]


def dark(colour):
    return sum(colour) < 3 * 110


if __name__ == "__main__":
    sys.exit(main())
