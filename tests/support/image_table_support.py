"""Tables read from pictures by the running program and saved as workbooks through the
real save dialog, as the image table scripts drive it."""

import os
import time

from e2e_support import wait_until

TITLE = "导出 Excel"
DIALOG = "^%s$" % TITLE


def workbook(path):
    """The first sheet's rows (trailing empty cells dropped, empty cells "") and merges."""
    import openpyxl

    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows = []
    for row in sheet.iter_rows(values_only=True):
        cells = ["" if value is None else str(value) for value in row]
        while cells and cells[-1] == "":
            cells.pop()
        rows.append(cells)
    return rows, sorted(str(r) for r in sheet.merged_cells.ranges)


def trimmed(rows):
    out = []
    for row in rows:
        cells = ["" if value is None else value for value in row]
        while cells and cells[-1] == "":
            cells.pop()
        out.append(cells)
    return out


def copy_picture(program, path):
    """Copies the picture with xclip and waits until the history holds it."""
    p = program
    with open(path, "rb") as f:
        data = f.read()
    before = len(p.history())
    moved = [clip for clip in p.history() if clip.get("kind") == "image"]
    p.copy(data, "image/png")
    wait_until(lambda: len(p.history()) > before or (moved and p.history()[0].get("kind") == "image"
                                                   and p.history()[0].get("id") != moved[0].get("id")),
             10, "the picture in history.json")


def save_in_dialog(program, window, target, started):
    """Answers the save dialog with `target` once it shows; the seconds it took to show
    from `started` (a monotonic time)."""
    window.wait(lambda s: s["dialog"].get("title") == TITLE, "the save dialog", 60)
    shown = time.monotonic() - started
    window.answer_file_dialog(TITLE, target)
    wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, 20, "the workbook")
    return shown


def check_workbook(path, want_rows, want_merges, what):
    rows, merges = workbook(path)
    assert rows == want_rows, "%s: %s\n!= %s" % (what, rows, want_rows)
    assert merges == want_merges, "%s: %s != %s" % (what, merges, want_merges)


def run_cases(program, window, cases, read):
    """Starts the program with its history window and calls read(name, case) for every
    case; every case is tried (one misread table does not hide how the others fare) and
    their failures are asserted together. The program's log is printed on failure."""
    try:
        program.start("--show-history")
        window.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
        failures = []
        for name, case in cases.items():
            try:
                read(name, case)
            except AssertionError as error:
                failures.append("%s: %s" % (name, error))
        assert not failures, "\n".join(failures)
    except BaseException:
        print(program.read_log()[-6000:])
        raise
    finally:
        program.stop()
