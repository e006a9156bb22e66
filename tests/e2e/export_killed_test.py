"""The real program killed (SIGKILL) in the middle of an export, under Xvfb with openbox.

A long clip is exported as PNG pages at 4x from the history window's "更多导出" menu;
once the first pages are being written beside their names (hidden ".vastel-*.tmp" files
in the user's folder) the program is killed, which no handler of its own can see. The
files it was writing stay, as a kill leaves them. The next launch removes exactly those,
and nothing else of the folder: the user's document, a file that only looks like ours
and a link by our name rule all stay. Before, they stayed in the user's folder for good
(the launch swept only the program's own folders)."""

import glob
import json
import os
import signal
import sys
import tempfile

from e2e_support import on_private_display, wait_until
from image_export_support import ImageExportRun, NEEDED

TITLE = "长图 Long pages"
# About a hundred pages at 4x: each is encoded and written in turn, far longer than the
# test waits before the kill.
TEXT = "# " + TITLE + "\n\n" + "\n\n".join(
    "第 %d 段：这是一段用来测试图片导出的中文文字，写得稍长一些，好让每一页都排满。" % i for i in range(3000)) + "\n"


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-export-killed-") as root:
        Killed(root).run()
    print("ok")
    return 0


class Killed(ImageExportRun):
    def __init__(self, root):
        super().__init__(root)
        self.markdown = TEXT
        stored = self.program.preferences()
        stored.update({"imageExportFormat": "png", "imageExportScale": 4})
        with open(self.program.preferences_path, "w") as f:
            json.dump(stored, f)

    def staged(self):
        return sorted(glob.glob(os.path.join(self.out, ".vastel-*")))

    def users_files(self):
        """What the user had in the folder before the export, which must stay as it is."""
        files = {"report.docx": b"the user's report", ".vastel-Ab3xYz.tmp": b"looks like ours, is not"}
        for name, data in files.items():
            with open(os.path.join(self.out, name), "wb") as f:
                f.write(data)
        os.symlink("report.docx", os.path.join(self.out, ".vastel-Lnk123.tmp"))
        return files

    def run(self):
        p = self.program
        try:
            files = self.users_files()
            before = set(os.listdir(self.out))
            p.start("--show-history")
            self.select_sample(TITLE)
            self.export("light", "Long.png", expect_question=True)
            staged = wait_until(lambda: [f for f in self.staged() if os.path.basename(f) not in before], 60,
                                "the first page being written")
            p.process.send_signal(signal.SIGKILL)
            p.process.wait(20)
            p.log.close()
            left = set(os.listdir(self.out)) - before
            assert left, "the kill left nothing to remove: it came too late"
            size = sum(os.path.getsize(os.path.join(self.out, name)) for name in left)
            print("killed during the export: %d hidden files of %d bytes left (first %s)"
                  % (len(left), size, os.path.basename(staged[0])))

            open(p.log_path, "w").close()
            p.start("--show-history")
            wait_until(lambda: set(os.listdir(self.out)) == before, 20, "the killed export's files removed")
            for name, data in files.items():
                with open(os.path.join(self.out, name), "rb") as f:
                    assert f.read() == data, "%s changed" % name
            assert os.readlink(os.path.join(self.out, ".vastel-Lnk123.tmp")) == "report.docx"
            p.stop()
            # Once this run's own writes are done, no record is left either.
            records = os.path.join(p.root, "data", "Vastel", "Temporaries")
            assert not os.listdir(records), "records left: %s" % os.listdir(records)
            print("ok: the next launch removed the %d files and kept the user's %d" % (len(left), len(before)))
        except BaseException:
            print(p.read_log()[-6000:])
            raise
        finally:
            if p.process and p.process.poll() is None:
                p.process.kill()


if __name__ == "__main__":
    sys.exit(main())
