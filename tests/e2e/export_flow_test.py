"""The export flow of the real program, checked by the real readers of each format.

The test program export_driver runs the application delegate on the X11 clipboard
with a file chooser that answers instead of a person. A Markdown clip copied with
xclip (headings, lists, a table, code, Chinese) is exported through the tray's
commands to every format: python-docx and LibreOffice read the Word file, openpyxl
the workbook, Python the XMind map, headless Chromium renders the HTML page and the
SVG (which xmllint also validates), pdfinfo and pdftotext read the PDF.
What the flow does besides writing files: export_outcomes_test. Hostile documents:
export_svg_test and export_html_test."""

import json
import os
import re
import shutil
import subprocess
import sys
import zipfile

from export_flow_support import ExportRun, IN_ORDER, MARKDOWN, fail, in_order, main, squeeze


class Scenario(ExportRun):
    def run(self):
        owner = self.copy(MARKDOWN)
        try:
            self.every_format()
        finally:
            owner.kill()

    # --- every format, read back by its own reader
    def every_format(self):
        out = self.folder("out")
        lines = self.drive("all", out)
        formats = [line["format"] for line in lines]
        if formats != ["word", "pdf", "excel", "html", "svg", "xmind", "markdown"]:
            fail("unexpected exports: %s" % lines)
        for line in lines:
            name = os.path.basename(line["path"])
            if not line["written"] or line["notice"] != "已导出：" + name:
                fail("export did not succeed: %s" % line)
        self.check_markdown(os.path.join(out, "export.md"))
        self.check_docx(os.path.join(out, "export.docx"))
        self.check_xlsx(os.path.join(out, "export.xlsx"))
        self.check_xmind(os.path.join(out, "export.xmind"))
        self.check_pdf(os.path.join(out, "export.pdf"))
        self.check_html(os.path.join(out, "export.html"))
        self.check_svg(os.path.join(out, "export.svg"))
        print("ok: every format read back")

    def check_markdown(self, path):
        with open(path, "rb") as f:
            if f.read() != MARKDOWN.encode("utf-8"):
                fail("the Markdown file is not the clip's text")

    def check_docx(self, path):
        dump = subprocess.run([sys.executable, os.path.join(self.source, "tests/data/office/dump_docx.py"), path],
                              capture_output=True, text=True, timeout=60, check=True)
        body = json.loads(dump.stdout)["body"]
        texts = []
        for item in body:
            if "table" in item:
                texts.extend(cell for row in item["table"] for cell in row)
            else:
                texts.append(item["text"])
        in_order("\n".join(texts), IN_ORDER, "python-docx")
        # The single top heading is the document's title.
        headings = [item["style"] for item in body if item.get("text") in ("季度报告 Quarterly", "列表", "表格")]
        if headings != ["DocumentTitle", "Heading2", "Heading2"]:
            fail("python-docx: heading styles %s" % headings)
        tables = [item["table"] for item in body if "table" in item]
        if tables != [[["Name 名称", "Qty"], ["Apple 苹果", "3"], ["Pear 梨", "5"]]]:
            fail("python-docx: table %s" % tables)
        if not any(item.get("numId") for item in body if item.get("text") == "First item"):
            fail("python-docx: the list item has no numbering")
        text = self.libreoffice_text(path)
        in_order(squeeze(text), IN_ORDER, "LibreOffice")

    def check_xlsx(self, path):
        dump = subprocess.run([sys.executable, os.path.join(self.source, "tests/data/office/dump_xlsx.py"), path],
                              capture_output=True, text=True, timeout=60, check=True)
        sheets = {sheet["name"]: sheet["rows"] for sheet in json.loads(dump.stdout)}
        table = [[str(v) for v in row] for row in sheets.get("表格1", [])]
        if table != [["Name 名称", "Qty"], ["Apple 苹果", "3"], ["Pear 梨", "5"]]:
            fail("openpyxl: table sheet %s (sheets %s)" % (table, list(sheets)))
        prose = "\n".join(str(row[0]) for row in sheets.get("正文", []) if row)
        in_order(prose, ["季度报告 Quarterly", "中文段落", "First item", "let x = 1", "结束。"], "openpyxl prose")

    def check_xmind(self, path):
        outline = subprocess.run([sys.executable, os.path.join(self.source, "tests/data/office/check_xmind.py"), path],
                                 capture_output=True, text=True, timeout=60)
        if outline.returncode != 0:
            fail("XMind structure: %s %s" % (outline.stdout, outline.stderr))
        with zipfile.ZipFile(path) as package:
            content = json.loads(package.read("content.json"))
        root = content[0]["rootTopic"]
        if root["title"] != "季度报告 Quarterly":
            fail("XMind root %r" % root["title"])
        branches = [child["title"] for child in root["children"]["attached"]]
        if branches != ["Intro with bold and code 中文段落。", "列表", "表格"]:
            fail("XMind branches %s" % branches)

    def check_pdf(self, path):
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True, timeout=60).stdout
        size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
        # The engine rounds to 1/300 inch: 594.96 x 841.92.
        if not size or abs(float(size.group(1)) - 595) > 0.5 or abs(float(size.group(2)) - 842) > 0.5:
            fail("PDF page is not A4 (595 x 842 pt):\n" + info)
        # In the order the text was drawn: the layout mode moves runs of the Chinese
        # font, whose baseline differs a little, onto a line of their own.
        text = subprocess.run(["pdftotext", "-raw", path, "-"], capture_output=True, check=True,
                              timeout=60).stdout.decode("utf-8")
        in_order(squeeze(text), IN_ORDER, "PDF text")
        self.keep_pdf_page(path)

    def keep_pdf_page(self, path):
        if not self.shots or not shutil.which("pdftoppm"):
            return
        prefix = os.path.join(self.root, "export-pdf")
        subprocess.run(["pdftoppm", "-r", "60", "-png", "-f", "1", "-l", "1", path, prefix], timeout=60)
        for name in os.listdir(self.root):
            if name.startswith("export-pdf") and name.endswith(".png"):
                self.keep(os.path.join(self.root, name))

    def check_html(self, path):
        dom = self.chromium_dom("file://" + path)
        in_order(squeeze(dom), ["<h1>季度报告 Quarterly</h1>", "<h2>列表</h2>", "<li><p>First item</p></li>",
                                "<ol start=\"1\"><li><p>Nested one</p></li>", "<h2>表格</h2>",
                                "<th style=\"text-align:left\">Name 名称</th>",
                                "<td style=\"text-align:right;white-space:nowrap\">3</td>", "<pre><code>let x = 1", "结束。"],
                 "Chromium DOM of the HTML")
        self.screenshot("file://" + path, "export-html.png")

    def check_svg(self, path):
        subprocess.run(["xmllint", "--noout", path], check=True, timeout=60)
        dom = self.chromium_dom("file://" + path)
        in_order(squeeze(dom), ["<foreignObject", "季度报告 Quarterly", "Name 名称", "let x = 1", "结束。"],
                 "Chromium DOM of the SVG")
        self.screenshot("file://" + path, "export-svg.png", "1200,700")
        # The title is centred and sized by its own rule, as in the HTML page: the SVG
        # inlined in a page whose script reads the title's computed style.
        with open(path, encoding="utf-8") as f:
            svg = f.read()
        probe = os.path.join(self.root, "svg-title.html")
        with open(probe, "w", encoding="utf-8") as f:
            f.write("<!doctype html><body>%s<script>var s = getComputedStyle(document.querySelector('h1'));"
                    "document.body.setAttribute('data-title', s.textAlign + ' ' + s.fontSize);</script></body>"
                    % svg[svg.index("<svg"):])
        title = re.search(r'data-title="([^"]*)"', self.chromium_dom("file://" + probe))
        # The standard template's title: centred, 22 pt (29.33 CSS pixels).
        if not title or title.group(1) != "center 29.3333px":
            fail("the SVG's title is not centred at 22 pt: %s" % (title.group(1) if title else None))


if __name__ == "__main__":
    sys.exit(main(__file__, Scenario.run, Scenario))
