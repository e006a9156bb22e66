"""Tables in page images from the real program, under Xvfb with openbox.

A clip with a paragraph holding only the amount "1,234.56", a table of ten numeric
columns, and, after a rule, a table of 60 rows whose "备注" column is long, is exported
from the history window's "更多导出" menu in the light style through the real save dialog
(PNG at 2x). python3-pil reads the pages and finds the tables' grid lines: short columns
are as wide as their text and the cell inset, not a fair share of the width; an amount
in a cell is as wide in ink as the same amount in the paragraph (neither wrapped nor cut
at its column's edge) and its row is one line high; the 60-row table takes few pages,
each row of the notes the same two lines, each page beginning with the header band.

Contact sheets of the pages are copied to $VASTEL_E2E_SHOTS when it is set."""

import sys
import tempfile

from e2e_support import on_private_display
from image_export_support import ImageExportRun, NEEDED, blend, close

TITLE = "表格 Tables"
SCALE = 2
MARGIN = 30 * SCALE
WIDTH = 440 * SCALE
# The light style's colours: page, text, the header band.
BACKGROUND = (0xFF, 0xFF, 0xFF)
BODY = (0x3A, 0x3A, 0x3A)
BAND = blend((0x2F, 0x6F, 0xED), 0.1, BACKGROUND)
NUMBERS = ["#", "A", "B", "C", "D", "E", "F", "G", "H", "I"]


def markdown():
    lines = ["# " + TITLE, "", "1,234.56", ""]
    lines.append("| " + " | ".join(NUMBERS) + " |")
    lines.append("|" + "---|" * len(NUMBERS))
    lines.append("| 1 | 1,234.56 | 7 | 12 | 3.5 | 0 | -17.5 | 9 | 4 | 88 |")
    lines.append("| 2 | 98.10 | 6 | 5 | 2.2 | 1 | 2.5 | 3 | 10 | 7 |")
    lines += ["", "---", "", "| 序号 | 名称 | 金额 | 备注 |", "|---|---|---|---|"]
    for i in range(1, 61):
        lines.append("| %d | 项目%d | 1,234.56 | 第%d行备注，稍长一些的说明文字 |" % (i, i, i))
    return "\n".join(lines) + "\n"


def main():
    status = on_private_display(__file__, NEEDED, ["Xlib", "PIL"])
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-tables-") as root:
        Tables(root).run()
    print("ok")
    return 0


def is_grid(colour):
    """Drawn by a grid line: neither the page nor the header band, and lighter than text
    (lines between two pixels are drawn lighter in both)."""
    return not close(colour, BACKGROUND, 10) and not close(colour, BAND, 10) and sum(colour) > 3 * 150


def is_ink(colour):
    return sum(colour) < 3 * 200


def runs(values):
    """The middles of the runs of consecutive integers."""
    middles = []
    start = previous = None
    for value in values:
        if previous is None or value != previous + 1:
            if start is not None:
                middles.append((start + previous) / 2)
            start = value
        previous = value
    if start is not None:
        middles.append((start + previous) / 2)
    return middles


class Grid:
    """The grid lines of the table that starts highest on a page: its horizontal lines
    (across the whole table) and its vertical ones (between two columns)."""

    def __init__(self, image):
        self.image = image
        width, height = image.size
        pixels = image.load()
        left, right = MARGIN + 2, WIDTH - MARGIN - 2
        rows = [y for y in range(MARGIN, height - MARGIN)
                if all(is_grid(pixels[x, y]) for x in range(left, right, 3))]
        self.rows = runs(rows)
        assert len(self.rows) >= 3, "no table on the page: %s" % self.rows
        # The first table's lines are those before the first gap wider than a page's row.
        table = [self.rows[0]]
        for y in self.rows[1:]:
            if y - table[-1] > 12 * 22 * SCALE:
                break
            table.append(y)
        self.rows = table
        top, bottom = int(self.rows[0]) + 3, int(self.rows[-1]) - 3
        columns = [x for x in range(left, right)
                   if all(is_grid(pixels[x, y]) for y in range(top, bottom, 2))]
        self.columns = [MARGIN] + runs(columns) + [WIDTH - MARGIN]

    def widths(self):
        """The columns' widths in points."""
        return [(b - a) / SCALE for a, b in zip(self.columns, self.columns[1:])]

    def heights(self):
        """The rows' heights in points, the header's first."""
        return [(b - a) / SCALE for a, b in zip(self.rows, self.rows[1:])]

    def ink(self, row, column):
        """The left and right edges of the ink in a cell, inside its grid lines."""
        return ink(self.image, (int(self.columns[column]) + 3, int(self.rows[row]) + 3,
                                int(self.columns[column + 1]) - 3, int(self.rows[row + 1]) - 3))


def ink(image, box):
    """The left and right edges of the ink in a box (left, top, right, bottom)."""
    pixels = image.load()
    xs = [x for x in range(box[0], box[2]) for y in range(box[1], box[3]) if is_ink(pixels[x, y])]
    assert xs, "no ink in %s" % (box,)
    return min(xs), max(xs)


class Tables(ImageExportRun):
    def __init__(self, root):
        super().__init__(root)
        self.markdown = markdown()

    def run(self):
        p = self.program
        try:
            p.start("--show-history")
            self.select_sample(TITLE)
            pages = self.export("light", "Tables.png")
            self.sheet(pages, "image-export-tables")
            self.check(pages)
            p.stop()
        except BaseException:
            print(p.read_log()[-6000:])
            raise
        finally:
            if p.process and p.process.poll() is None:
                p.process.kill()

    def check(self, pages):
        from PIL import Image

        images = [Image.open(page).convert("RGB") for page in pages]
        for image in images:
            assert image.size == (WIDTH, 586 * SCALE), image.size

        # The first page: the paragraph's amount, then the ten numeric columns.
        numbers = Grid(images[0])
        assert len(numbers.columns) == len(NUMBERS) + 1, numbers.columns
        assert len(numbers.rows) == 4, numbers.rows
        left, right = ink(images[0], (MARGIN, int(numbers.rows[0]) - 70, WIDTH - MARGIN, int(numbers.rows[0]) - 4))
        paragraph = right - left + 1
        header, *rows = numbers.heights()
        single = rows[0]
        assert all(abs(height - single) < 1 for height in rows), "a row of numbers wraps: %s" % rows
        assert single < 40, "rows of %s points: more than one line" % rows
        left, right = numbers.ink(1, 1)
        cell = right - left + 1
        assert abs(cell - paragraph) <= 2, \
            "1,234.56 is %d px wide in its cell and %d px in the paragraph" % (cell, paragraph)
        assert right <= numbers.columns[2] - 6 * SCALE, "the amount reaches its column's edge"
        widths = numbers.widths()
        # The short columns are narrower than a tenth of the width; the amounts' wider.
        assert all(widths[c] < 38 for c in (0, 2, 3, 5, 7, 8, 9)), widths
        assert widths[1] > 38 + 8, widths
        print("ok: ten columns of %s points; 1,234.56 on one line, %d px of ink as in the text"
              % ([round(w, 1) for w in widths], cell))

        # The 60 rows: numbering, name and amount as narrow as their texts, the notes
        # the rest, two lines a row, few pages.
        notes = images[1:]
        assert len(notes) <= 8, "the 60 rows take %d pages" % len(notes)
        first = Grid(notes[0])
        widths = first.widths()
        assert len(widths) == 4, widths
        assert widths[0] < 55 and widths[1] < 75, widths
        left, right = first.ink(1, 2)
        assert abs((right - left + 1) - paragraph) <= 2, (right - left + 1, paragraph)
        assert abs(widths[2] - (paragraph / SCALE + 16)) < 3, widths
        assert widths[3] > 380 - 55 - 75 - widths[2] - 1, widths
        for number, image in enumerate(notes, start=2):
            grid = Grid(image)
            assert all(abs(a - b) < 0.6 for a, b in zip(grid.widths(), widths)), (number, grid.widths())
            header, *rows = grid.heights()
            assert all(abs(height - rows[0]) < 1 for height in rows), (number, rows)
            assert 2 * single - 16 < rows[0] < 2 * single, (number, rows, single)
            assert close(image.getpixel((MARGIN + 40, MARGIN + 6)), BAND, 6), "page %d: no header band" % number
        print("ok: the 60 rows take %d pages, columns of %s points" % (len(notes), [round(w, 1) for w in widths]))


if __name__ == "__main__":
    sys.exit(main())
