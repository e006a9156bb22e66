"""Page images from the real program, under Xvfb with openbox, driven as a user drives it.

The first start writes the ten built-in image styles (0600 files in a 0700 folder). A
Markdown clip with a heading, lists, code, Chinese text, a table longer than a page and
rules is exported from the history window's "更多导出" menu, one entry per style, through
the real save dialog (its format and scale pickers in sight). python3-pil reads every
page: name.png, name-2.png, ... at the style's size times the scale, drawn in the
style's colours, a page number on each, the table's header band on top of the pages it
goes on to. Other files of the series that exist are replaced only after one question:
"取消" leaves them, "替换" replaces them. With the format and scale of the preferences
the pages are JPEG at 1x, and, in English, WebP at 3x, which webpinfo checks.

Screenshots of the dialog, the question and contact sheets of the pages are copied to
$VASTEL_E2E_SHOTS when it is set."""

import glob
import json
import os
import stat
import subprocess
import sys
import tempfile

from e2e_support import on_private_display, wait_until
from history_window_support import visible_windows
from image_export_support import BACKGROUNDS, HEADINGS, ImageExportRun, NEEDED, TEXTS, blend, close


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "PIL"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-images-") as root:
        Scenario(root).run()
    print("ok")
    return 0


class Scenario(ImageExportRun):
    def run(self):
        p = self.program
        try:
            p.start("--show-history")
            self.styles_written()
            self.select_sample()
            # PNG at the scale never picked: 2x.
            pages = self.export("light", "Notes.png")
            self.check_pages(pages, "PNG", (880, 1172), "light")
            self.sheet(pages, "image-export-light")
            self.replace_question()
            p.stop()

            self.restart({"imageExportFormat": "jpeg", "imageExportScale": 1})
            self.select_sample()
            pages = self.export("dark", "photo.jpg")
            assert os.path.basename(pages[1]) == "photo-2.jpg", pages
            self.check_pages(pages, "JPEG", (440, 586), "dark")
            self.sheet(pages, "image-export-dark-jpeg")
            p.stop()

            self.language = "en"
            self.restart({"imageExportFormat": "webp", "imageExportScale": 3, "AppleLanguages": ["en"]})
            self.select_sample()
            pages = self.export("mint", "Mint.webp")
            self.check_pages(pages, "WEBP", (1320, 1758), "mint")
            for page in pages:
                info = subprocess.run(["webpinfo", page], capture_output=True, text=True, timeout=30)
                assert info.returncode == 0 and "Width: 1320" in info.stdout and "Height: 1758" in info.stdout, \
                    info.stdout + info.stderr
            self.sheet(pages, "image-export-mint-webp")
            p.stop()
        except BaseException:
            print(p.read_log()[-6000:])
            raise
        finally:
            if p.process and p.process.poll() is None:
                p.process.kill()

    # --- the steps
    def styles_written(self):
        folder = os.path.join(self.program.root, "data", "Vastel", "ImageExportTemplates")
        files = sorted(glob.glob(os.path.join(folder, "*.json")))
        assert len(files) == 10, files
        assert stat.S_IMODE(os.stat(folder).st_mode) == 0o700
        names = []
        for path in files:
            assert stat.S_IMODE(os.stat(path).st_mode) == 0o600, path
            with open(path, encoding="utf-8") as f:
                record = json.load(f)
            assert len(record["style"]) == 19, record
            names.append(record["name"])
        assert sorted(names) == sorted(["浅色", "象牙", "纸张", "深色", "午夜", "复古", "粉色", "薄荷", "海洋", "薰衣草"]), names
        print("ok: the first start wrote the ten built-in styles")

    def check_pages(self, pages, kind, size, style):
        from PIL import Image

        # Three sections, the table going on over two more pages.
        assert len(pages) >= 5, pages
        background, heading = BACKGROUNDS[style], HEADINGS[style]
        band = blend(heading, 0.1, background)
        scale = size[0] / 440
        numbers = []
        banded = 0
        for page in pages:
            with Image.open(page) as image:
                assert image.format == kind, (page, image.format)
                assert image.size == size, (page, image.size)
                rgb = image.convert("RGB")
                assert close(rgb.getpixel((2, 2)), background), (page, rgb.getpixel((2, 2)))
                # The page number at the bottom right, a different one on each page.
                corner = rgb.crop((int(size[0] - 30 * scale - 40 * scale), int(size[1] - 30 * scale),
                                   int(size[0] - 30 * scale), int(size[1] - 4 * scale)))
                assert any(not close(c, background, 40) for c in corner.getdata()), page + ": no page number"
                numbers.append(corner.tobytes())
                # A table piece begins with the header band under the top margin (looked at
                # near its right end, where no header text reaches).
                if close(rgb.getpixel((int(size[0] - 36 * scale), int(30 * scale + 3 * scale))), band, 6):
                    banded += 1
        assert len(set(numbers)) == len(numbers), "two pages show the same number"
        assert banded >= 2, "the table's header row starts %d pages" % banded
        print("ok: %d %s pages of %dx%d in the %s style" % (len(pages), kind, size[0], size[1], style))

    def replace_question(self):
        """Files of the series that exist are replaced only after one question."""
        w, p = self.window, self.program
        for name in ("Keep-2.png", "Keep-3.png", "Again-2.png"):
            with open(os.path.join(self.out, name), "wb") as f:
                f.write(b"earlier")
        title = "^%s$" % TEXTS[self.language]["dialog"]
        # "取消": every file as it was, nothing new.
        before = sorted(os.listdir(self.out))
        self.export("light", "Keep.png", expect_question=True)
        question = wait_until(lambda: (visible_windows(p.env, title) or [None])[0], 60, "the question")
        self.shot("image-export-question")
        subprocess.run(["xdotool", "windowactivate", "--sync", question], env=p.env, timeout=10)
        w.key("Escape")
        wait_until(lambda: not visible_windows(p.env, title), 20, "the question closed")
        wait_until(lambda: not glob.glob(os.path.join(self.out, ".vastel-*")), 20, "no temporary file left")
        assert sorted(os.listdir(self.out)) == before, sorted(os.listdir(self.out))
        for name in ("Keep-2.png", "Keep-3.png"):
            with open(os.path.join(self.out, name), "rb") as f:
                assert f.read() == b"earlier"
        # "替换" (the default button): the series is written over them.
        self.export("dark", "Again.png", expect_question=True)
        question = wait_until(lambda: (visible_windows(p.env, title) or [None])[0], 60, "the question")
        subprocess.run(["xdotool", "windowactivate", "--sync", question], env=p.env, timeout=10)
        w.key("Return")
        pages = self.finished("Again.png")
        self.check_pages(pages, "PNG", (880, 1172), "dark")
        print("ok: one question before replacing; 取消 kept the files, 替换 replaced them")

if __name__ == "__main__":
    sys.exit(main())
