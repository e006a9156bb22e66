"""The on-device table readers loaded when a picture is copied, in the running program
under Xvfb with openbox: a picture copied with xclip starts the load in the background
(never the start itself), the hot key pressed at once reads with those readers and the
save dialog opens, and what the load adds to the resident memory is printed. The program
ended by the session (SIGTERM) while the readers load ends cleanly, with exit status 0
and no allocator abort, twenty times over at different points of the load, and without
waiting for the load to end."""

import json
import os
import subprocess
import sys
import tempfile
import time

from e2e_support import on_private_display, wait_until
from history_window_support import Program, Window
from image_table_support import check_workbook, copy_picture, save_in_dialog, trimmed

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool"]
LOADING = "loading the table readers ahead of a picture"
READY = "table readers ready after"
QUITS = 20


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "openpyxl"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-readers-ahead-") as root:
        driver = os.path.join(os.environ["VASTEL_BUILD_DIR"], "tests", "e2e", "image_table_driver")
        picture = os.path.join(root, "ruled.png")
        drawn = subprocess.run([driver, "draw", "ruled", picture], capture_output=True, text=True, timeout=60,
                               env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        assert drawn.returncode == 0, drawn.stderr
        expected = json.loads(drawn.stdout.splitlines()[-1])
        read_ahead(root, picture, trimmed(expected["rows"]), sorted(expected["merges"]))
        ends = sorted(quit_while_loading(root, picture, run) for run in range(QUITS))
        # The end waits a moment for work on the pool, never for the whole load.
        assert ends[QUITS // 2] < 4, ends
    print("ok")
    return 0


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


def read_ahead(root, picture, rows, merges):
    program = Program(os.path.join(root, "ahead"), {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
    window = Window(program)
    with program.reporting():
        program.start("--show-history")
        window.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
        assert LOADING not in program.read_log(), "the readers were loaded at start"
        idle = resident_mb(program.process.pid)
        copy_picture(program, picture)
        wait_until(lambda: LOADING in program.read_log(), 20, "the load started by the copied picture")
        # The hot key at once: the picture waits for the readers under way, none are
        # loaded twice.
        started = time.monotonic()
        window.key("ctrl+alt+super+i")
        target = os.path.join(program.root, "files", "ruled.xlsx")
        shown = save_in_dialog(program, window, target, started)
        check_workbook(target, rows, merges, "read with the readers loaded ahead")
        wait_until(lambda: READY in program.read_log(), 60, "the load's end")
        loaded = resident_mb(program.process.pid)
        print("save dialog %.2f s after the hot key; resident %.0f MB idle, %.0f MB with the readers (+%.0f MB)"
              % (shown, idle, loaded, loaded - idle))
        assert program.read_log().count(LOADING) == 1, program.read_log()
        program.stop()


def quit_while_loading(root, picture, run):
    program = Program(os.path.join(root, "quit-%d" % run), {"hasOpened": True})
    with program.reporting():
        program.start()
        copy_picture(program, picture)
        wait_until(lambda: LOADING in program.read_log(), 20, "the load started by the copied picture")
        # From at once to well into the load, and after it (the readers then freed before
        # the libraries' own exit code runs): each ends as cleanly.
        if run % 5 == 4:
            wait_until(lambda: READY in program.read_log(), 60, "the load's end")
        else:
            time.sleep(run % 5 * 0.15)
        ended = time.monotonic()
        program.stop()
        log = program.read_log()
        for sign in ("malloc", "Aborted", "double free", "corrupted"):
            assert sign not in log, "run %d: %s\n%s" % (run, sign, log[-4000:])
        took = time.monotonic() - ended
        print("run %d: ended %.2f s after SIGTERM%s" % (run, took, ", the load done" if READY in log else ""))
        return took


if __name__ == "__main__":
    sys.exit(main())
