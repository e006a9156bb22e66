"""Page images exported from the running program's history window through its
"更多导出" menu and the real save dialog, as the image export scripts drive it."""

import glob
import json
import os

import xshot
from e2e_support import wait_until
from history_window_support import Program, Window, screenshot

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "xprop", "webpinfo"]
SAMPLE = os.path.join(os.environ.get("VASTEL_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")), "tests", "data",
                      "document", "pages.md")
TEXTS = {
    "zh": {"dialog": "导出图片", "entry": "导出图片：%s", "names": {"light": "浅色", "dark": "深色", "mint": "薄荷"}},
    "en": {"dialog": "Export images", "entry": "Export image: %s", "names": {"light": "Light", "dark": "Dark",
                                                                            "mint": "Mint"}},
}
BACKGROUNDS = {"light": (0xFF, 0xFF, 0xFF), "dark": (0x1E, 0x21, 0x26), "mint": (0xF1, 0xFB, 0xF6)}
HEADINGS = {"light": (0x2F, 0x6F, 0xED), "dark": (0x6F, 0xB3, 0xFF), "mint": (0x2F, 0xA3, 0x7C)}


def close(colour, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def blend(top, alpha, bottom):
    return tuple(round(t * alpha + b * (1 - alpha)) for t, b in zip(top, bottom))


class ImageExportRun:
    """The program with the sample clip, exported to images in a folder of the test's."""

    def __init__(self, root):
        self.root = root
        self.out = os.path.join(root, "out")
        os.makedirs(self.out)
        with open(SAMPLE, encoding="utf-8") as f:
            self.markdown = f.read()
        self.shots = os.environ.get("VASTEL_E2E_SHOTS")
        self.program = Program(os.path.join(root, "app"), {"hasOpened": True, "AppleLanguages": ["zh-Hans"]})
        self.window = Window(self.program)
        self.language = "zh"

    def restart(self, preferences):
        stored = self.program.preferences()
        stored.update(preferences)
        with open(self.program.preferences_path, "w") as f:
            json.dump(stored, f)
        self.program.start("--show-history")

    def select_sample(self, title="季度笔记 Quarterly Notes"):
        w, p = self.window, self.program
        w.wait(lambda s: s["window"]["visible"], "the window on screen", 20)
        if not any(r["title"] == title for r in w.state()["list"]):
            p.copy(self.markdown.encode())
        row = w.row(title, w.select_row(title))
        w.wait(lambda s: w.selected(s) == row["id"] and s["detail"]["applied"] > 0, "the sample in the detail", 60)

    def export(self, style, name, expect_question=False):
        """Exports the selected clip in `style` under `name`; the pages written."""
        texts = TEXTS[self.language]
        self.window.choose_more(texts["entry"] % texts["names"][style])
        self.window.answer_file_dialog(texts["dialog"], os.path.join(self.out, name), 20,
                                       shot=lambda: self.shot("image-export-dialog-" + self.language))
        if expect_question:
            return None
        return self.finished(name)

    def finished(self, name):
        stem, extension = os.path.splitext(name)

        def done():
            if glob.glob(os.path.join(self.out, ".vastel-*")) or self.window.state().get("exports"):
                return None
            first = os.path.join(self.out, name)
            return first if os.path.exists(first) else None

        wait_until(done, 60, "the pages of " + name)
        pages = [os.path.join(self.out, name)]
        while os.path.exists(os.path.join(self.out, "%s-%d%s" % (stem, len(pages) + 1, extension))):
            pages.append(os.path.join(self.out, "%s-%d%s" % (stem, len(pages) + 1, extension)))
        return pages

    # --- pictures for a person
    def shot(self, name):
        if not self.shots:
            return
        os.makedirs(self.shots, exist_ok=True)
        xshot.settled()
        screenshot(os.path.join(self.shots, name + ".png"))

    def sheet(self, pages, name):
        if not self.shots:
            return
        from PIL import Image

        images = [Image.open(page).convert("RGB") for page in pages]
        width, height = images[0].size
        columns = min(4, len(images))
        rows = (len(images) + columns - 1) // columns
        sheet = Image.new("RGB", (columns * (width + 10), rows * (height + 10)), (128, 128, 128))
        for i, image in enumerate(images):
            sheet.paste(image, ((i % columns) * (width + 10), (i // columns) * (height + 10)))
        factor = min(1.0, 2000 / sheet.size[0])
        os.makedirs(self.shots, exist_ok=True)
        sheet.resize((int(sheet.size[0] * factor), int(sheet.size[1] * factor))).save(
            os.path.join(self.shots, name + ".png"))
