"""Tables exported as PDF and HTML by the real program, under Xvfb with openbox, in the
light and the dark theme, driven as a user drives it (the history window's "导出 PDF"
button and its "更多导出" menu, the save dialog typed into with xdotool).

Three clips: a table of ten numeric columns ("1,853,609.90" and the like), a table of 60
rows with a date, an amount and a long note, and a task list. The PDF pages (pdftoppm) are
white paper in both themes, the text on them dark; the ten columns are printed on landscape
pages; no number or date is broken across lines (pdftotext); the 60 rows go over several
pages, each page beginning with the header row again, and no row is split between two
pages. The HTML pages, opened in headless Chromium at 1280 x 900 with a script that
measures every cell, show each number and date on one line and give "序号" a narrow column
beside the notes. In the dark theme the "预览 HTML" window shows the page as it is
exported: dark text on white. The three clips are also exported as page images in the
light and the dark style.

Pictures (the PDF pages, Chromium's screenshots, the preview window, the page images and
the history window) are copied to $VASTEL_E2E_SHOTS when it is set, for a person to look
at."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from e2e_support import on_private_display, wait_until
from history_window_support import screenshot, visible_windows
from image_export_support import ImageExportRun

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xprop", "chromium", "pdftoppm", "pdftotext"]

NUMBERS_TITLE = "数字表 Numbers"
NOTES_TITLE = "备注表 Notes"
TASKS_TITLE = "待办 Tasks"
COLUMNS = ["序号", "收入", "支出", "余额", "预算", "差额", "税额", "净额", "累计", "均值"]


def numbers_markdown():
    lines = ["# " + NUMBERS_TITLE, "", "| " + " | ".join(COLUMNS) + " |", "|" + "---:|" * len(COLUMNS)]
    for row in range(1, 13):
        cells = [str(row)] + [format_amount(1853609.90 + 23700.28 * row + 1111.11 * column, column)
                              for column in range(1, len(COLUMNS))]
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n"


def format_amount(value, column):
    # Amounts as a ledger holds them ("1,853,609.90"): grouped, negative, plain.
    if column % 3 == 0:
        return "-{:,.2f}".format(value)
    if column % 3 == 1:
        return "{:,.2f}".format(value)
    return "{:.2f}".format(value)


def numbers():
    """Every number of the numeric table, as written."""
    found = []
    for line in numbers_markdown().splitlines()[4:]:
        found += [cell.strip() for cell in line.strip("|").split("|")][1:]
    return found


def date(row):
    return "2025-%02d-%02d" % (row % 12 + 1, row % 28 + 1)


def notes_markdown():
    lines = ["# " + NOTES_TITLE, "", "| 序号 | 日期 | 金额 | 备注 |", "|---|---|---:|---|"]
    for i in range(1, 61):
        lines.append("| %d | %s | 1,234,567.%02d | 第%d行备注，这是一段较长的说明文字，用来检查表格分页时不会把一行拆到两页，"
                     "也不会把数字折断 with some English words as well 行尾%d。 |" % (i, date(i), i % 100, i, i))
    return "\n".join(lines) + "\n"


def tasks_markdown():
    return ("# " + TASKS_TITLE + "\n\n- [x] 已完成的事项 Done item\n- [ ] 未完成的事项，一段较长的说明文字 Open item\n"
            "  - [ ] 子任务 Sub task\n- [ ] 最后一项 Last item\n")


def shares(image, *tests):
    """The share of the image's pixels that pass each test ((r, g, b) -> bool)."""
    pixels = list(image.getdata())
    return [sum(1 for pixel in pixels if test(pixel)) / float(len(pixels)) for test in tests]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "PIL"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-export-tables-") as root:
        Tables(root).run()
    print("ok")
    return 0


class Tables(ImageExportRun):
    def __init__(self, root):
        super().__init__(root)
        stored = self.program.preferences()
        stored["theme"] = "light"
        with open(self.program.preferences_path, "w") as f:
            json.dump(stored, f)
        self.root = root
        self.chrome = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                       "--disable-component-update", "--disable-sync", "--no-first-run",
                       "--user-data-dir=" + os.path.join(root, "chromium")]

    def keep(self, path, name=None):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            shutil.copy(path, os.path.join(self.shots, name or os.path.basename(path)))

    def run(self):
        p = self.program
        try:
            p.start("--show-history")
            self.select(NUMBERS_TITLE, numbers_markdown())
            self.export_pdf("numbers-light.pdf")
            self.export_html("numbers.html")
            images = {"numbers": self.export("light", "numbers-light.png")}
            self.select(NOTES_TITLE, notes_markdown())
            self.shot("history-notes-light")
            self.export_pdf("notes-light.pdf")
            self.export_html("notes.html")
            images["notes"] = self.export("light", "notes-light.png")
            self.select(TASKS_TITLE, tasks_markdown())
            self.export_pdf("tasks-light.pdf")
            self.export_html("tasks.html")
            images["tasks"] = self.export("light", "tasks-light.png")
            p.stop()

            stored = p.preferences()
            stored["theme"] = "dark"
            with open(p.preferences_path, "w") as f:
                json.dump(stored, f)
            p.start("--show-history")
            self.select(NUMBERS_TITLE, None)
            self.export_pdf("numbers-dark.pdf")
            self.preview_in_dark()
            dark = {"numbers": self.export("dark", "numbers-dark.png")}
            self.select(NOTES_TITLE, None)
            self.shot("history-notes-dark")
            dark["notes"] = self.export("dark", "notes-dark.png")
            self.select(TASKS_TITLE, None)
            self.export_pdf("tasks-dark.pdf")
            dark["tasks"] = self.export("dark", "tasks-dark.png")
            p.stop()
        except BaseException:
            print(p.read_log()[-6000:])
            raise
        finally:
            if p.process and p.process.poll() is None:
                p.process.kill()

        for theme in ("light", "dark"):
            self.check_paper(os.path.join(self.out, "numbers-%s.pdf" % theme), theme)
        self.check_paper(os.path.join(self.out, "notes-light.pdf"), "light")
        self.check_pdf_numbers(os.path.join(self.out, "numbers-light.pdf"))
        self.check_pdf_rows(os.path.join(self.out, "notes-light.pdf"))
        self.check_html_numbers(os.path.join(self.out, "numbers.html"))
        self.check_html_notes(os.path.join(self.out, "notes.html"))
        for theme in ("light", "dark"):
            self.pages(os.path.join(self.out, "tasks-%s.pdf" % theme))
        self.measured(os.path.join(self.out, "tasks.html"), "html-tasks-1280.png")
        for theme, pages in (("light", images), ("dark", dark)):
            for name, files in pages.items():
                self.sheet(files, "images-%s-%s" % (name, theme))
            print("ok: %s page images: %s" % (theme, ", ".join("%s %d" % (k, len(v)) for k, v in pages.items())))

    # --- the user's steps
    def select(self, title, markdown):
        if markdown:
            self.markdown = markdown
        self.select_sample(title)

    def save_as(self, dialog_title, name):
        w = self.window
        path = os.path.join(self.out, name)
        w.answer_file_dialog(dialog_title, path, 30)
        wait_until(lambda: os.path.exists(path) and not w.state().get("exports"), 120, "the file " + name)
        return path

    def export_pdf(self, name):
        self.window.begin_export("exportPDFButton", "the PDF export begun")
        self.save_as("导出 PDF", name)

    def export_html(self, name):
        self.window.choose_more("导出 HTML")
        self.save_as("导出 HTML", name)

    def preview_in_dark(self):
        """The "预览 HTML" window of the dark theme shows the exported page: white paper,
        dark text (it showed the page's dark text on the window's dark grey)."""
        from PIL import Image
        p = self.program
        self.window.choose_more("预览 HTML")
        window = wait_until(lambda: (visible_windows(p.env, "^预览 HTML$") or [None])[0], 30, "the preview window")
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=p.env, capture_output=True,
                                  text=True, timeout=10).stdout
        g = dict(line.split("=", 1) for line in geometry.split())
        x, y, width, height = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        shot = os.path.join(self.root, "preview-html-dark.png")

        def drawn():
            screenshot(shot, p.env.get("DISPLAY"))
            # Below the header row and its divider, above where a notice shows: the page,
            # drawn once the table's header band (#eef3f3) is there.
            page = Image.open(shot).convert("RGB").crop((x + 20, y + 80, x + width - 20, y + height - 160))
            white, text, band = shares(page, lambda c: min(c) >= 245, lambda c: sum(c) < 3 * 90,
                                       lambda c: all(abs(a - b) <= 3 for a, b in zip(c, (0xEE, 0xF3, 0xF3))))
            return (white, text) if white > 0.6 and text > 0.002 and band > 0.002 else None

        try:
            white, text = wait_until(drawn, 40, "the page drawn on white in the preview window")
        finally:
            self.keep(shot)
        print("ok: the dark theme's HTML preview is white paper (%.0f %%) with dark text (%.1f %%)"
              % (white * 100, text * 100))
        subprocess.run(["xdotool", "windowclose", window], env=p.env, timeout=10)

    # --- the PDF files
    def pages(self, pdf, resolution=50):
        """The pages of `pdf` as pictures at `resolution` dots an inch."""
        from PIL import Image
        prefix = os.path.join(self.root, os.path.splitext(os.path.basename(pdf))[0])
        subprocess.run(["pdftoppm", "-r", str(resolution), "-png", pdf, prefix], check=True, timeout=120)
        files = sorted(f for f in os.listdir(self.root)
                       if f.startswith(os.path.basename(prefix) + "-") and f.endswith(".png"))
        for name in files:
            self.keep(os.path.join(self.root, name))
        return [Image.open(os.path.join(self.root, name)).convert("RGB") for name in files]

    def check_paper(self, pdf, theme):
        """The paper's colour read off the rendered page: its corners and margins white,
        most of it white, and dark text on it."""
        page = self.pages(pdf)[0]
        width, height = page.size
        corners = [page.getpixel(point) for point in ((2, 2), (width - 3, 2), (2, height - 3), (width - 3, height - 3),
                                                      (width // 2, height - 10))]
        assert all(pixel == (255, 255, 255) for pixel in corners), "%s: the paper is %s, not white" % (pdf, corners)
        white, text = shares(page, lambda c: c == (255, 255, 255), lambda c: sum(c) < 3 * 100)
        assert white > 0.7 and text > 0.002, "%s: white %.3f, dark text %.4f" % (pdf, white, text)
        print("ok: %s theme: the PDF's paper is #FFFFFF (%.0f %% of the page), its text dark" % (theme, white * 100))

    def pdf_text(self, pdf, page=None):
        pages = ["-f", str(page), "-l", str(page)] if page else []
        return subprocess.run(["pdftotext", "-raw"] + pages + [pdf, "-"], capture_output=True, check=True,
                              timeout=60).stdout.decode("utf-8")

    def check_pdf_numbers(self, pdf):
        words = set(self.pdf_text(pdf).split())
        broken = [number for number in numbers() if number not in words]
        assert not broken, "numbers broken in the PDF: %s" % broken[:10]
        pages = self.pages(pdf, 30)
        assert all(page.size[0] > page.size[1] for page in pages), "not landscape: %s" % [p.size for p in pages]
        print("ok: the PDF of ten numeric columns keeps all %d numbers whole on %d landscape page(s)"
              % (len(numbers()), len(pages)))

    def check_pdf_rows(self, pdf):
        count = len(self.pages(pdf, 30))
        assert count >= 2, "the 60 rows fit on %d page" % count
        seen = {}
        for page in range(1, count + 1):
            text = re.sub(r"\s+", "", self.pdf_text(pdf, page))
            starts = [int(n) for n in re.findall(r"第(\d+)行备注", text)]
            ends = [int(n) for n in re.findall(r"行尾(\d+)。", text)]
            # A row is on one page: its note's beginning and end on the same one.
            assert sorted(starts) == sorted(ends), "page %d splits a row: starts %s, ends %s" % (page, starts, ends)
            words = self.pdf_text(pdf, page).split()
            for row in starts:
                seen[row] = page
                assert "1,234,567.%02d" % (row % 100) in words, "page %d: the amount of row %d is broken" % (page, row)
                assert date(row) in words, "page %d: the date of row %d is broken" % (page, row)
            if starts and page > 1:
                # The header row again on top of every page the table goes on to.
                assert text.startswith("序号日期金额备注"), "page %d begins %r" % (page, text[:40])
        assert sorted(seen) == list(range(1, 61)), sorted(seen)
        print("ok: the 60 rows take %d PDF pages, each beginning with the header, no row split" % count)

    # --- the HTML files in Chromium
    def measured(self, html, name):
        """Chromium's lay-out of the page at 1280 px: per cell its text, its lines and
        its width; and a screenshot of the page."""
        with open(html, encoding="utf-8") as f:
            page = f.read()
        # The page refuses scripts (its policy); the copy that measures it does not.
        page = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>', "", page)
        probe = os.path.join(self.root, "probe-" + os.path.basename(html))
        script = """<script>
var cells = [];
document.querySelectorAll('th,td').forEach(function (cell) {
  var range = document.createRange();
  range.selectNodeContents(cell);
  var tops = {};
  Array.prototype.forEach.call(range.getClientRects(), function (r) { if (r.width > 0) tops[Math.round(r.top)] = 1; });
  cells.push([cell.textContent, Object.keys(tops).length, cell.getBoundingClientRect().width]);
});
document.body.setAttribute('data-cells', JSON.stringify(cells));
document.body.setAttribute('data-width', document.documentElement.scrollWidth + ' ' + window.innerWidth);
</script>"""
        with open(probe, "w", encoding="utf-8") as f:
            f.write(page.replace("</body>", script + "</body>"))
        dom = subprocess.run(self.chrome + ["--window-size=1280,900", "--virtual-time-budget=3000", "--dump-dom",
                                            "file://" + probe], capture_output=True, timeout=120)
        text = dom.stdout.decode("utf-8")
        found = re.search(r"data-cells=\"([^\"]*)\"", text)
        assert found, "Chromium measured nothing: %s" % dom.stderr.decode("utf-8", "replace")[-2000:]
        import html as entities
        cells = json.loads(entities.unescape(found.group(1)))
        scroll, inner = re.search(r'data-width="(\d+) (\d+)"', text).groups()
        shot = os.path.join(self.root, name)
        subprocess.run(self.chrome + ["--window-size=1280,900", "--screenshot=" + shot, "file://" + html],
                       capture_output=True, timeout=120)
        assert os.path.exists(shot), "Chromium made no screenshot of %s" % html
        self.keep(shot)
        assert int(scroll) <= int(inner), "the page is wider than the window: %s > %s" % (scroll, inner)
        return cells

    def check_html_numbers(self, html):
        cells = self.measured(html, "html-numbers-1280.png")
        wrapped = [(text, lines) for text, lines, _ in cells if lines != 1]
        assert not wrapped, "cells on more than one line at 1280 px: %s" % wrapped[:10]
        assert sorted(numbers()) == sorted(text for text, _, _ in cells if text not in COLUMNS and not text.isdigit())
        print("ok: the HTML of ten numeric columns shows all %d cells on one line at 1280 px" % len(cells))

    def check_html_notes(self, html):
        cells = self.measured(html, "html-notes-1280.png")
        header = {text: width for text, _, width in cells[:4]}
        assert header["序号"] < header["备注"] / 4, "序号 is %.0f px beside notes of %.0f px" % (header["序号"], header["备注"])
        broken = [(text, lines) for text, lines, _ in cells if lines != 1 and "备注" not in text]
        assert not broken, "cells other than the notes wrap: %s" % broken[:10]
        print("ok: the HTML of 60 rows: 序号 %.0f px, notes %.0f px, only the notes wrap" % (header["序号"], header["备注"]))


if __name__ == "__main__":
    sys.exit(main())
