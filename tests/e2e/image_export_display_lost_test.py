"""The display lost under a page-image export of the real program.

On an X display of its own, a long clip is exported as PNG pages at 4x from the history
window's "更多导出" menu. Once the first pages are being staged beside their names
(hidden ".vastel-*.tmp" files in the user's folder), the X server is killed: the program
ends at once, and it leaves nothing in the folder: no page, no hidden file (the sweep
at launch covers only the program's own folders, so nobody would remove them)."""

import glob
import os
import sys
import tempfile
import time

from e2e_support import on_private_display, private_display, wait_until
from image_export_support import ImageExportRun, NEEDED

TITLE = "长图 Long pages"
# About a hundred pages of the light style: each page at 4x is encoded and staged in
# turn, which takes far longer than the test waits before killing the display.
TEXT = "# " + TITLE + "\n\n" + "\n\n".join(
    "第 %d 段：这是一段用来测试图片导出的中文文字，写得稍长一些，好让每一页都排满。" % i for i in range(3000)) + "\n"


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-display-lost-") as root:
        with private_display() as display:
            Lost(root, display).run()
    print("ok")
    return 0


class Lost(ImageExportRun):
    def __init__(self, root, display):
        super().__init__(root)
        self.display = display
        self.program.env["DISPLAY"] = display.name
        self.markdown = TEXT
        stored = self.program.preferences()
        stored.update({"imageExportFormat": "png", "imageExportScale": 4})
        import json
        with open(self.program.preferences_path, "w") as f:
            json.dump(stored, f)

    def staged(self):
        return glob.glob(os.path.join(self.out, ".vastel-*"))

    def run(self):
        p = self.program
        try:
            p.start("--show-history")
            self.select_sample(TITLE)
            self.export("light", "Long.png", expect_question=True)
            wait_until(self.staged, 60, "the first staged page")
            self.display.kill()
            started = time.monotonic()
            status = wait_until(lambda: p.process.poll(), 20, "the end of the program")
            ended = time.monotonic() - started
            assert status != 0, "the program ended as if nothing had happened"
            assert "the connection to the display is gone" in p.read_log(), p.read_log()[-3000:]
            left = os.listdir(self.out)
            assert not left, "the export left %s in the user's folder" % left
            print("ok: the program ended %.1f s after its display was killed, leaving nothing in the folder" % ended)
        except BaseException:
            print(p.read_log()[-6000:])
            raise
        finally:
            if p.process and p.process.poll() is None:
                p.process.kill()
            p.log.close()


if __name__ == "__main__":
    sys.exit(main())
