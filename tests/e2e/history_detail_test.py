"""The clip detail of the running program's history window under Xvfb with openbox:
"复制为表格" leaves HTML and tab-separated text that LibreOffice Calc reads as the same
cells; the rendered Markdown, and the "更多导出" menu's HTML and SVG previews of a
Markdown and of an SVG clip, appear on the screen without any resize (checked on the X
server's pixels), and are drawn again by a new helper when the preview helper is killed
under them; "清理 URL" puts the cleaned link on the clipboard (read back with
xclip); pictures and files show as themselves; and a clip of two megabytes renders
without freezing the window."""

import os
import subprocess
import sys
import tempfile
import time

from e2e_support import on_private_display, pause_allowed, png_bytes, stays_false, wait_until
from history_window_support import Program, Window, visible_windows

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "soffice"]

TABLE = [["地区", "收入", "Note"], ["华东", "120", "steady"], ["South", "98", "增长 15%"]]
MARKDOWN_TABLE = "## 季度表格\n\n| 地区 | 收入 | Note |\n|---|---|---|\n| 华东 | 120 | steady |\n| South | 98 | 增长 15% |\n"
LINK = "Read this: https://example.com/article?id=42&utm_source=newsletter&utm_medium=email today"
CLEANED = "https://example.com/article?id=42"
SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="480" height="240"><rect width="480" height="240" '
       'fill="#2a7ab8"/><circle cx="240" cy="120" r="80" fill="#e0602a"/></svg>')
# Colours the previews must show: the SVG pages' grey, a table's header, the SVG clip's.
PAGE, HEADER, BLUE, ORANGE = (0xF1, 0xF3, 0xF5), (0xEE, 0xF3, 0xF3), (0x2A, 0x7A, 0xB8), (0xE0, 0x60, 0x2A)
# Just under the 2 MiB limit of the document model, in Chinese and English lines.
BIG_LINE = "第 %05d 行：**进度** 正常，line %05d of the long report.\n"


def big_text():
    lines, size, n = [], 0, 0
    while True:
        line = BIG_LINE % (n, n)
        length = len(line.encode())
        if size + length > 2_000_000:
            return "".join(lines)
        lines.append(line)
        size += length
        n += 1


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "openpyxl"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-detail-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario:
    def __init__(self, root):
        self.root = root
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)

    def run(self):
        try:
            self.program.start("--show-history")
            self.window.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
            self.copy_as_table()
            self.previews()
            self.helper_killed()
            self.clean_url()
            self.picture_and_files()
            self.two_megabytes()
        except BaseException:
            print(self.program.read_log())
            raise
        finally:
            self.program.stop()

    def select(self, title):
        w = self.window
        clip_id = w.row(title, w.select_row(title))["id"]
        return w.wait(lambda s: w.selected(s) == clip_id and s["detail"]["applied"] > 0 and not s["detail"]["rendering"],
                      "the clip %s in the detail" % title)

    def copy_as_table(self):
        w, p = self.window, self.program
        p.copy(MARKDOWN_TABLE.encode())
        state = self.select("季度表格")
        assert state["detail"]["page"] == "text"
        # The copy shows only on the clipboard, well within the 1.5 s before a lost click is
        # given again (written again, it is the same table).
        w.click_until(lambda s: w.control("copyTableButton", s),
                      lambda s: "app.vastel.internal" in (p.clipboard("TARGETS") or b"").decode(), "the table written")
        html = p.clipboard("text/html")
        tsv = p.clipboard("UTF8_STRING")
        page = p.save("table.html", b'<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>' + html
                      + b"</body></html>")
        assert p.workbook_rows(p.office(page, ["--infilter=HTML (StarCalc)", "--convert-to", "xlsx"], "xlsx")) == TABLE
        sheet = p.save("table.tsv", tsv)
        assert p.workbook_rows(p.office(sheet, ["--infilter=Text - txt - csv (StarCalc):9,34,76,1", "--convert-to",
                                                "xlsx"], "xlsx")) == TABLE
        # The table write is ours: it does not come back as a clip.
        assert stays_false(lambda: [c.get("text") for c in p.history()] != [MARKDOWN_TABLE], 1.0), \
            [c.get("text") for c in p.history()]

    def shows(self, what, picture, least):
        """Waits until the X server's picture (a function giving (width, height, rows))
        holds each colour of `least` in at least its share of the pixels."""
        import xshot
        seen = {}

        def enough():
            width, height, rows = picture()
            seen.update({c: round(xshot.share(rows, (0, 0, width, height), xshot.near(c)), 4) for c in least})
            return all(seen[c] >= least[c] for c in least)

        try:
            wait_until(enough, 30, what)
        except AssertionError as error:
            raise AssertionError("%s; colour shares %s, wanted at least %s" % (error, seen, least))

    def previews(self):
        import xshot
        w, p = self.window, self.program
        p.copy(SVG.encode())
        wait_until(lambda: p.history()[0].get("text") == SVG, 5, "the SVG clip in history.json")
        svg_title = w.wait(lambda s: s["list"] and "rect" in s["list"][0], "the SVG clip listed")["list"][0]["title"]
        # The detail pane's own preview of the Markdown clip.
        self.select("季度表格")
        w.wait(lambda s: s["detail"]["mode"] == "preview" and w.control("markdownPreview", s).get("visible"),
               "the Markdown preview in the detail pane")
        area = w.control("markdownPreview")
        self.shows("the detail pane's Markdown preview", lambda: xshot.screen_pixels(
            area=(area["x"], area["y"], area["w"], area["h"])), {HEADER: 0.005})
        p.shot("history-detail-preview")
        # (clip, entry of "更多导出", colours with the least share of the window each covers)
        cases = [
            ("季度表格", "预览 SVG", {PAGE: 0.4, HEADER: 0.003}),
            ("季度表格", "预览 HTML", {HEADER: 0.005}),
            (svg_title, "预览 HTML", {PAGE: 0.1, BLUE: 0.1, ORANGE: 0.02}),
        ]
        for title, entry, least in cases:
            self.select(title)
            w.choose_more(entry)
            window = wait_until(lambda: (visible_windows(p.env, "^%s$" % entry) or [None])[0], 20, "the window " + entry)
            self.shows("%s of %s, never resized" % (entry, title),
                       lambda: xshot.screen_pixels(window_id=int(window)), least)
            p.shot("history-%s-%s" % (entry.split()[-1].lower(), "svg-clip" if title == svg_title else "markdown"))
            # Closed as a person would, so the history window is in front again.
            subprocess.run(["xdotool", "windowactivate", "--sync", window], env=p.env, timeout=10)
            w.key("alt+F4")
            wait_until(lambda: not visible_windows(p.env, "^%s$" % entry), 10, "the window %s closed" % entry)

    def helper_pids(self):
        """The preview helpers (`vastel --preview-host`) the program started."""
        pids = []
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    arguments = f.read().split(b"\0")
            except (OSError, ValueError, IndexError):
                continue
            if parent == self.program.process.pid and b"--preview-host" in arguments:
                pids.append(int(entry))
        return pids

    def helper_killed(self):
        """The preview helper killed under the detail pane's preview and an open "预览 HTML"
        window: both pages are drawn again by a new helper, with nothing clicked."""
        import xshot
        w, p = self.window, self.program
        self.select("季度表格")
        w.wait(lambda s: s["detail"]["mode"] == "preview" and w.control("markdownPreview", s).get("visible"),
               "the Markdown preview in the detail pane")
        area = w.control("markdownPreview")
        detail = lambda: xshot.screen_pixels(area=(area["x"], area["y"], area["w"], area["h"]))  # noqa: E731
        self.shows("the detail pane's preview before the kill", detail, {HEADER: 0.005})
        w.choose_more("预览 HTML")
        window = wait_until(lambda: (visible_windows(p.env, "^预览 HTML$") or [None])[0], 20, "the window 预览 HTML")
        preview = lambda: xshot.screen_pixels(window_id=int(window))  # noqa: E731
        self.shows("预览 HTML before the kill", preview, {HEADER: 0.005})
        # The window covers part of the detail pane: the pane is looked at once it is closed,
        # the second time with the pane alone.
        for death in (1, 2):
            helpers = wait_until(self.helper_pids, 10, "the preview helper")
            for pid in helpers:
                os.kill(pid, 9)
            wait_until(lambda: not set(self.helper_pids()) & set(helpers), 10, "the helper gone")
            wait_until(lambda: set(self.helper_pids()) - set(helpers), 15, "a new helper")
            if death == 1:
                self.shows("预览 HTML after the helper was killed", preview, {HEADER: 0.005})
                p.shot("history-preview-html-after-helper-died")
                subprocess.run(["xdotool", "windowactivate", "--sync", window], env=p.env, timeout=10)
                w.key("alt+F4")
                wait_until(lambda: not visible_windows(p.env, "^预览 HTML$"), 10, "the window 预览 HTML closed")
            self.shows("the detail pane's preview after helper death %d" % death, detail, {HEADER: 0.005})
        p.shot("history-detail-after-helper-died")
        print("ok: the previews were drawn again after the preview helper was killed")

    def clean_url(self):
        w, p = self.window, self.program
        p.copy(LINK.encode())
        state = self.select(LINK[:70])
        state = w.wait(lambda s: w.control("cleanURLButton", s)["visible"], "the clean-URL button")
        assert w.control("cleanURLButton", state)["toolTip"] == "清理后：" + CLEANED
        p.shot("history-clean-url")
        w.click_until(lambda s: w.control("cleanURLButton", s), lambda s: p.clipboard("UTF8_STRING") == CLEANED.encode(),
                      "the cleaned link on the clipboard")
        wait_until(lambda: p.history()[0].get("text") == CLEANED, 5, "the cleaned link at the top of history.json")
        assert p.history()[0]["source"] == p.clip_by_text(LINK)["source"]

    def picture_and_files(self):
        w, p = self.window, self.program
        p.copy(png_bytes(60, 40, (30, 140, 220)), "image/png")
        wait_until(lambda: p.history()[0]["kind"] == "image", 5, "the picture in history.json")
        state = self.select("复制的图片")
        assert state["detail"]["page"] == "image", state["detail"]
        assert w.control("imageTableButton", state)["visible"] and w.control("copyContentButton", state)["visible"]
        assert not w.control("copyWordButton", state)["visible"]

        paths = []
        for name in ("报告.pdf", "notes with space.txt"):
            path = os.path.join(self.root, "files", name)
            with open(path, "w") as f:
                f.write(name)
            paths.append(path)
        from urllib.parse import quote
        p.copy("".join("file://" + quote(path) + "\r\n" for path in paths).encode(), "text/uri-list")
        wait_until(lambda: p.history()[0]["kind"] == "files", 5, "the files in history.json")
        state = self.select("2 个文件")
        assert state["detail"]["page"] == "files"
        assert [row["path"] for row in state["detail"]["files"]] == paths
        assert not w.control("imageTableButton", state)["visible"]
        p.shot("history-files")

    def two_megabytes(self):
        w, p = self.window, self.program
        text = big_text()
        p.copy(text.encode())
        wait_until(lambda: p.history()[0].get("text", "")[:20] == text[:20], 20, "the long clip in history.json")
        title = w.wait(lambda s: s["list"][0]["title"].startswith("第 00000 行"), "the long clip listed")["list"][0]
        other = w.row("季度表格")
        # Select it, then watch the window's heartbeat while it renders: the state file is
        # written from the main thread at least every quarter second while it turns.
        w.click(title["rect"], dx=60)
        started = time.monotonic()
        beats, last, longest = 0, None, 0
        while time.monotonic() - started < 4:
            written = w.state().get("written")
            if written and written != last:
                if last:
                    longest = max(longest, written - last)
                last, beats = written, beats + 1
            time.sleep(0.02)
        assert longest < pause_allowed(1000), "the window stood still for %d ms" % longest
        state = w.wait(lambda s: s["detail"]["id"] == title["id"] and s["detail"]["applied"] > 0
                       and not s["detail"]["rendering"], "the long clip rendered", 30)
        # And it still answers at once.
        w.click(w.row("季度表格", state)["rect"], dx=60)
        w.wait(lambda s: w.selected(s) == other["id"], "another clip selected after the long one", 3)
        print("longest pause while rendering 2 MB: %d ms over %d writes" % (longest, beats))


if __name__ == "__main__":
    sys.exit(main())
