"""Tables of the kinds people bring, read by the running program under Xvfb with openbox:
pictures made by real renderers (bench/tablesets: Chromium screenshots, a photo-like copy
with grain) are copied with xclip and recognised on this machine through the image-table
hot key; the save dialog is answered with xdotool and openpyxl reads the workbook back.

Every cell of the table must be read as the picture shows it, or carry a comment that
sends the user back to the picture; the grid itself (rows, columns, merged cells) must be
right, and lines of the window around a table may only stand above or below it. The
notice counts the comments the workbook holds, cells not read and cells in doubt apart.

The cases: a chat window's screenshot with its title, messages above and a button row
below the table; a table of ticks and crosses; a framed table with dashed row rules; a
striped table as a phone photo shows it (grain, JPEG)."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

from e2e_support import on_private_display
from history_window_support import Program, Window
from image_table_support import run_cases, copy_picture, save_in_dialog

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]
HOT_KEY = "ctrl+alt+super+i"
SETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "tablesets", "kinds", "tuning")

# name: picture of bench/tablesets/kinds/tuning
CASES = {
    "a chat window": "window-chat-orders-1x.png",
    "ticks and crosses": "marks-checklist-1x.png",
    "dashed row rules": "rules-dashed-orders-1x.png",
    "a grainy photo": "grain-gaussian3-striped-orders.jpg",
}


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "openpyxl"])
    if status is not None:
        return status
    with open(os.path.join(SETS, "truth.json"), encoding="utf-8") as f:
        truths = json.load(f)
    with tempfile.TemporaryDirectory(prefix="vastel-image-table-kinds-") as root:
        Scenario(root).run({name: (picture, truths[picture]) for name, picture in CASES.items()})
    print("ok")
    return 0


def as_png(root, picture):
    """The picture as the clipboard offers it: PNG (a photo's JPEG converted, grain kept)."""
    source = os.path.join(SETS, picture)
    if picture.endswith(".png"):
        return source
    driver = os.path.join(os.environ["VASTEL_BUILD_DIR"], "tests", "e2e", "image_table_driver")
    path = os.path.join(root, os.path.splitext(picture)[0] + ".png")
    result = subprocess.run([driver, "png", source, path], capture_output=True, text=True, timeout=60,
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    assert result.returncode == 0, result.stderr
    return path


def read_sheet(path):
    """The first sheet: its rows (every row as wide as the sheet, empty cells ""), its
    comments by (row, column), 0-based, and its merged ranges."""
    import openpyxl

    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows, comments = [], {}
    for row in sheet.iter_rows():
        rows.append(["" if cell.value is None else str(cell.value) for cell in row])
        for cell in row:
            if cell.comment is not None:
                comments[(cell.row - 1, cell.column - 1)] = cell.comment.text
    return rows, comments, [str(r) for r in sheet.merged_cells.ranges]


def shifted(ranges, rows):
    """A1 ranges moved `rows` rows up."""
    def move(ref):
        letters, number = re.match(r"([A-Z]+)(\d+)$", ref).groups()
        return letters + str(int(number) - rows)
    return sorted(":".join(move(ref) for ref in r.split(":")) for r in ranges)


def check(path, truth, what):
    """Asserts the workbook holds the truth's table, every wrong cell commented; the number
    of comments."""
    rows, comments, merges = read_sheet(path)
    want = truth["rows"]
    width = len(want[0])

    def line(row):  # a line of text above or below a table: one cell, in the first column
        return all(cell == "" for cell in row[1:])

    # The table starts below the lines above it: where the most cells match.
    starts = [k for k in range(len(rows) - len(want) + 1) if all(line(r) for r in rows[:k])]
    assert starts, "%s: %d rows for a table of %d:\n%s" % (what, len(rows), len(want), rows)

    def matching(k):
        return sum(a == b for got, wanted in zip(rows[k:], want) for a, b in zip(got, wanted))

    top = max(starts, key=matching)
    grid = rows[top:top + len(want)]
    assert all(line(r) for r in rows[top + len(want):]), "%s: rows below the table:\n%s" % (what, rows)
    assert all(all(cell == "" for cell in row[width:]) for row in grid), "%s: columns more than %d:\n%s" % (
        what, width, grid)
    assert shifted(merges, top) == sorted(truth["merges"]), "%s: merged %s" % (what, merges)
    unmarked = []
    for r, wanted in enumerate(want):
        got = grid[r] + [""] * (width - len(grid[r]))
        for c in range(width):
            if got[c] != wanted[c] and (top + r, c) not in comments:
                unmarked.append("%s read %r, uncommented" % (wanted[c], got[c]))
    assert not unmarked, "%s: %s\n%s" % (what, "; ".join(unmarked), grid)
    return len(comments)


def counted(notice):
    """The cells not read and the cells in doubt the notice counts."""
    unread = re.search(r"有 (\d+) 格未能识别", notice)
    doubted = re.search(r"有 (\d+) 格的识别结果可能有误", notice)
    return int(unread.group(1)) if unread else 0, int(doubted.group(1)) if doubted else 0


class Scenario:
    def __init__(self, root):
        self.root = root
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)

    def run(self, cases):
        run_cases(self.program, self.window, cases, lambda name, case: self.by_hot_key(name, as_png(self.root, case[0]), case[1]))

    def by_hot_key(self, name, picture, truth):
        copy_picture(self.program, picture)
        target = os.path.join(self.root, "files", name.replace(" ", "-") + ".xlsx")
        started = time.monotonic()
        self.window.key(HOT_KEY)
        shown = save_in_dialog(self.program, self.window, target, started)
        print("%s: dialog after %.2f s" % (name, shown))
        commented = check(target, truth, name)
        notice = self.window.wait(
            lambda s: s.get("toast", {}).get("message", "").startswith("已导出：" + os.path.basename(target)),
            "the notice of the saved workbook")["toast"]
        assert not notice["error"], notice
        unread, doubted = counted(notice["message"])
        assert unread + doubted == commented, "%s: %d comments, the notice says %s" % (name, commented, notice)
        print("%s: %d cells commented (%d not read, %d in doubt)" % (name, commented, unread, doubted))


if __name__ == "__main__":
    sys.exit(main())
