"""Tables from pictures in the running program, under Xvfb with openbox: tables drawn with
QPainter (a ruled grid with headers over two rows and two columns, Chinese, English and
digits; one without lines) and a sheet that LibreOffice renders (made here with openpyxl,
printed to PDF, rasterised with pdftoppm) are copied as pictures with xclip; the image-table
hot key (the ruled one, the sheet) and the history window's "识别并导出 Excel" (the one
without lines) recognise them on this machine and open the save dialog, answered with
xdotool; openpyxl reads each saved workbook with the expected cells and merged ranges. A
table with a bold header and a 4x screenshot of a ruled one go the same way.
The same picture again opens the dialog at once from the memory of recognised workbooks
and saves the same bytes. A long table shows its progress in a window whose 取消 ends the
run with the notice of a cancelled run and no dialog."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

from e2e_support import on_private_display, stays_false, wait_until
from history_window_support import Program, Window, visible_windows
from image_table_support import DIALOG, TITLE, check_workbook, copy_picture, save_in_dialog, trimmed

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "soffice", "pdftoppm"]

# The sheet LibreOffice renders: its rows as openpyxl writes them, its merged ranges.
SHEET = [["地区 Region", "2024 销售额", None, "备注"], [None, "上半年", "下半年", None],
         ["华东", "1,280", "1,516", "Shanghai"], ["华南", "964", "1,027", "Guangzhou"],
         ["合计", "2,244", "2,543", "Total"]]
SHEET_MERGES = ["A1:A2", "B1:C1", "D1:D2"]


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "openpyxl"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-image-table-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario:
    def __init__(self, root):
        self.root = root
        self.driver = os.path.join(os.environ["VASTEL_BUILD_DIR"], "tests", "e2e", "image_table_driver")
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)
        self.pictures = os.path.join(root, "pictures")
        os.makedirs(self.pictures)

    def run(self):
        ruled = self.drawn("ruled")
        borderless = self.drawn("borderless")
        sheet = self.sheet_picture()
        try:
            self.program.start("--show-history")
            self.window.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
            first = self.by_hot_key(ruled, "ruled")
            self.by_hot_key(sheet, "sheet")
            self.by_hot_key(self.drawn("bold"), "bold")
            self.by_hot_key(self.drawn("4x"), "4x")
            self.from_history_window(borderless)
            self.again_from_memory(ruled, first)
            self.cancelled_from_its_progress(self.drawn("long"))
        except BaseException:
            print(self.program.read_log()[-6000:])
            raise
        finally:
            self.program.stop()

    # Pictures
    def drawn(self, kind):
        path = os.path.join(self.pictures, kind + ".png")
        result = subprocess.run([self.driver, "draw", kind, path], capture_output=True, text=True, timeout=60,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        assert result.returncode == 0, result.stderr
        expected = json.loads(result.stdout.splitlines()[-1])
        return path, trimmed(expected["rows"]), sorted(expected["merges"])

    def sheet_picture(self):
        """A sheet with borders and merged headers, as LibreOffice prints it."""
        import openpyxl
        from openpyxl.styles import Alignment, Border, Font, Side

        book = openpyxl.Workbook()
        sheet = book.active
        thin = Side(style="thin", color="000000")
        for r, row in enumerate(SHEET, 1):
            for c, value in enumerate(row, 1):
                cell = sheet.cell(r, c, value)
                cell.font = Font(name="Noto Sans CJK SC", size=14)
                cell.alignment = Alignment(horizontal="left", vertical="center")
                cell.border = Border(left=thin, right=thin, top=thin, bottom=thin)
        for merged in SHEET_MERGES:
            sheet.merge_cells(merged)
        for column in "ABCD":
            sheet.column_dimensions[column].width = 16
        for r in range(1, len(SHEET) + 1):
            sheet.row_dimensions[r].height = 26
        source = os.path.join(self.pictures, "sheet.xlsx")
        book.save(source)
        office = os.path.join(self.root, "office")
        subprocess.run(["soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + office + "/profile",
                        "--convert-to", "pdf", "--outdir", office, source], check=True, timeout=180,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        picture = os.path.join(self.pictures, "sheet")
        subprocess.run(["pdftoppm", "-r", "110", "-png", "-singlefile", "-f", "1", "-l", "1",
                        os.path.join(office, "sheet.pdf"), picture], check=True, timeout=60)
        return picture + ".png", trimmed(SHEET), sorted(SHEET_MERGES)

    # The user's hands
    def copy_picture(self, path):
        copy_picture(self.program, path)

    def save_in_dialog(self, target, started):
        return save_in_dialog(self.program, self.window, target, started)

    def check(self, target, expected, what):
        _, want_rows, want_merges = expected
        check_workbook(target, want_rows, want_merges, what)

    # Scenes
    def by_hot_key(self, picture, name):
        self.copy_picture(picture[0])
        target = os.path.join(self.root, "files", name + ".xlsx")
        started = time.monotonic()
        self.window.key("ctrl+alt+super+i")
        self.save_in_dialog(target, started)
        self.check(target, picture, name)
        return target

    def from_history_window(self, picture):
        w = self.window
        self.copy_picture(picture[0])
        state = w.wait(lambda s: s["list"] and "rect" in s["list"][0], "the picture's row")
        w.select_row(state["list"][0]["title"])
        state = w.wait(lambda s: w.selected(s) == state["list"][0]["id"]
                       and w.control("imageTableButton", s).get("visible")
                       and w.control("imageTableButton", s).get("enabled"), "the picture in the detail")
        assert w.control("imageTableButton", state)["text"] == "识别并导出 Excel", state["detail"]
        # Its first sign is the button turned into the recognition's cancel, or, for one
        # done before a state is written, the save dialog among the windows shown.
        w.click_until(lambda s: w.control("imageTableButton", s),
                      lambda s: w.control("imageTableButton", s)["text"] == "取消表格识别" or TITLE in s.get("shown", []),
                      "the recognition begun")
        target = os.path.join(self.root, "files", "borderless.xlsx")
        self.save_in_dialog(target, time.monotonic())
        self.check(target, picture, "borderless")
        self.program.shot("image-table-history")

    def again_from_memory(self, picture, first):
        log = self.program.read_log()
        assert log.count("recognising a table") == 5, log[-3000:]
        self.copy_picture(picture[0])
        target = os.path.join(self.root, "files", "again.xlsx")
        started = time.monotonic()
        self.window.key("ctrl+alt+super+i")
        shown = self.save_in_dialog(target, started)
        log = self.program.read_log()
        assert log.count("recognising a table") == 5, "recognised again:\n" + log[-3000:]
        assert "table of this picture recognised before" in log
        with open(first, "rb") as a, open(target, "rb") as b:
            assert a.read() == b.read(), "another workbook from the memory"
        print("dialog after %.2f s from memory" % shown)

    def cancelled_from_its_progress(self, picture):
        """A long table shows its progress in a window of its own; its 取消 ends the run
        with the notice of a cancelled run, and no save dialog follows."""
        p, w = self.program, self.window
        self.copy_picture(picture[0])
        w.key("ctrl+alt+super+i")
        state = w.wait(lambda s: any(e["window"] == "正在识别表格" and e["bar"]["maximum"] > 0 for e in s["exports"]),
                       "the progress of the recognition", 30)
        progress, = [e for e in state["exports"] if e["window"] == "正在识别表格"]
        assert progress["message"] == "正在识别图片中的表格…", progress
        assert re.fullmatch(r"第 \d+ / 600 格", progress["detail"]), progress["detail"]
        assert progress["cancel"]["text"] == "取消" and progress["cancel"]["enabled"], progress["cancel"]
        # Clicked once the window manager has placed it and given it the keyboard; a
        # click lost meanwhile is given again.
        window = wait_until(lambda: visible_windows(p.env, "^正在识别表格$"), 20, "the progress window on screen")[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", window], env=p.env, timeout=10)
        p.shot("image-table-progress")

        def running(s):
            return [e for e in s["exports"] if e["window"] == "正在识别表格"]

        w.click_until(lambda s: running(s)[0]["cancel"], lambda s: not running(s), "the recognition's progress gone")
        state = w.wait(lambda s: s.get("toast", {}).get("message") == "已取消表格识别", "the notice of the cancelled run",
                       20)
        assert not state["toast"]["error"], state["toast"]
        assert not any(e["window"] == "正在识别表格" for e in state["exports"]), state["exports"]
        p.shot("image-table-cancelled")
        assert stays_false(lambda: visible_windows(p.env, DIALOG), 2), "a save dialog after the cancel"
        assert "table recognition cancelled" in p.read_log()


if __name__ == "__main__":
    sys.exit(main())
