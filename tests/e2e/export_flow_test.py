"""The export flow of the real program, checked by the real readers of each format.

The test program export_driver runs the application delegate on the X11 clipboard
with a file chooser that answers instead of a person. A Markdown clip copied with
xclip (headings, lists, a table, code, Chinese) is exported through the tray's
commands to every format: python-docx and LibreOffice read the Word file, openpyxl
the workbook, Python the XMind map, headless Chromium renders the HTML page and the
SVG (which xmllint also validates), pdfinfo and pdftotext read the PDF. Cancelled
dialogs write nothing; a failed write posts its notice and leaves no file; two saves
of one clip to an Obsidian vault give two notes of one series with YAML front matter;
the preview windows open titled and sized as documented and show their documents on the
screen without a resize (export_outcomes_test).
Hostile SVG documents: export_svg_test.

Pictures (Chromium's renderings, the preview windows) are copied to
$VASTEL_SHOTS_DIR when it is set, for a person to look at."""

import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.environ.get("VASTEL_TEST_SUPPORT", os.path.join(HERE, "..", "support")))
from clipboard_history_test import SKIP, on_private_display  # noqa: E402
from document_render_test import in_order  # noqa: E402

NEEDED = ["Xvfb", "openbox", "xclip", "soffice", "chromium", "pdfinfo", "pdftotext", "xmllint"]
MODULES = ["docx", "openpyxl", "yaml"]

MARKDOWN = """# 季度报告 Quarterly

Intro with **bold** and `code` 中文段落。

## 列表

- First item
- 第二项
  1. Nested one
  2. Nested two

## 表格

| Name 名称 | Qty |
|:---|---:|
| Apple 苹果 | 3 |
| Pear 梨 | 5 |

```
let x = 1
```

Closing words 结束。
"""

# What every reader must find, in this order.
IN_ORDER = ["季度报告 Quarterly", "Intro with", "中文段落", "列表", "First item", "第二项", "Nested one",
            "Nested two", "表格", "Name 名称", "Qty", "Apple 苹果", "3", "Pear 梨", "5", "let x = 1",
            "Closing words 结束。"]


def fail(message):
    raise AssertionError(message)


def squeeze(text):
    return re.sub(r"\s+", " ", text)


class Run:
    def __init__(self, root):
        self.root = root
        self.build = os.environ["VASTEL_BUILD_DIR"]
        self.source = os.environ["VASTEL_SOURCE_DIR"]
        self.driver = os.path.join(self.build, "tests", "e2e", "export_driver")
        home = os.path.join(root, "home")
        os.makedirs(home)
        self.env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=self.folder("runtime"),
                        QT_QPA_PLATFORM="xcb")
        if os.geteuid() == 0:
            self.env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        self.shots = os.environ.get("VASTEL_SHOTS_DIR")
        # Checks this machine could not make: the run then ends as skipped, not passed.
        self.skipped = []
        self.chrome = ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                       "--disable-component-update", "--disable-sync", "--no-first-run",
                       "--user-data-dir=" + self.folder("chromium")]

    def folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def keep(self, path):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            shutil.copy(path, self.shots)

    def drive(self, *arguments):
        result = subprocess.run([self.driver] + list(arguments), env=self.env, capture_output=True, text=True,
                                timeout=300)
        lines = [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]
        if result.returncode != 0:
            fail("export_driver %s ended with %d:\n%s\n%s" % (arguments, result.returncode, result.stdout,
                                                              result.stderr[-3000:]))
        return lines

    def copy(self, text):
        """Owns the clipboard with `text` until the returned process is killed."""
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode("utf-8"))
        owner.stdin.close()
        subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, timeout=10)
        return owner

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

    def libreoffice_text(self, path):
        outdir = self.folder("lo")
        profile = "file://" + self.folder("lo-profile")
        result = subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore",
                                 "--convert-to", "pdf", "--outdir", outdir, path],
                                capture_output=True, text=True, timeout=300)
        pdf = os.path.join(outdir, os.path.splitext(os.path.basename(path))[0] + ".pdf")
        if result.returncode != 0 or not os.path.exists(pdf):
            fail("LibreOffice could not open %s: %s %s" % (path, result.stdout, result.stderr))
        return subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, check=True,
                              timeout=60).stdout.decode("utf-8")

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

    def chromium_dom(self, url):
        result = subprocess.run(self.chrome + ["--virtual-time-budget=2000", "--dump-dom", url], capture_output=True,
                                timeout=120)
        if result.returncode != 0:
            fail("Chromium failed on %s: %s" % (url, result.stderr.decode("utf-8", "replace")[-2000:]))
        return result.stdout.decode("utf-8")

    def screenshot(self, url, name, size="1000,1300"):
        """Chromium's picture of the page: the table's header (#eef3f3) and dark text
        must be in it."""
        import xshot
        shot = os.path.join(self.root, name)
        subprocess.run(self.chrome + ["--screenshot=" + shot, "--window-size=" + size, url], capture_output=True,
                       timeout=120)
        if not os.path.exists(shot) or os.path.getsize(shot) < 5000:
            fail("Chromium made no picture of %s" % url)
        self.keep(shot)
        width, height, rows = xshot.read_png(shot)
        header = xshot.share(rows, (0, 0, width, height), xshot.near((0xEE, 0xF3, 0xF3)))
        text = xshot.share(rows, (0, 0, width, height), lambda pixel: sum(pixel) < 3 * 90)
        if header < 0.005 or text < 0.001:
            fail("Chromium's picture of %s shows no document (header %.4f, text %.4f)" % (url, header, text))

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

    # --- cancelled dialogs and failed writes
    def cancel_and_failure(self):
        empty = self.folder("cancelled")
        lines = self.drive("cancel", empty)
        if len(lines) != 7 or any(line["written"] or line["notice"] for line in lines):
            fail("a cancelled export did something: %s" % lines)
        if os.listdir(empty):
            fail("a cancelled export wrote %s" % os.listdir(empty))

        blocked = self.folder("blocked")
        with open(os.path.join(blocked, "file"), "w") as f:
            f.write("keep")
        target = os.path.join(blocked, "file", "page.html")
        [line] = self.drive("fail", target)
        if line["written"] or not line["notice"].startswith("导出失败：") or len(line["notice"]) <= 5:
            fail("a failed write was not reported: %s" % line)
        if os.listdir(blocked) != ["file"]:
            fail("a failed write left %s" % os.listdir(blocked))
        self.full_disk()
        print("ok: cancel writes nothing, a failed write is reported and leaves nothing")

    def full_disk(self):
        """An export onto a full disk says so in our words, PDF as HTML: a tmpfs of 64 KiB,
        filled, in a mount namespace of the driver's own (root's, or a user namespace's)."""
        disk = self.folder("full")
        isolate = ["unshare", "-m", "--propagation", "private"] if os.geteuid() == 0 \
            else ["unshare", "-Urm", "--propagation", "private"]
        for kind in ("html", "pdf"):
            script = 'mount -t tmpfs -o size=64k vastel "$1" || exit 77; ' \
                     'dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null; exec "$2" fail "$1/page.$3" "$3"'
            result = subprocess.run(isolate + ["sh", "-c", script, "sh", disk, self.driver, kind], env=self.env,
                                    capture_output=True, text=True, timeout=300)
            if result.returncode == 77 or "unshare" in result.stderr and result.returncode != 0 and not result.stdout:
                self.skipped.append("no private mount for a full disk here: %s" % result.stderr.strip())
                print("skipped: " + self.skipped[-1])
                return
            lines = [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]
            if len(lines) != 1 or lines[0]["written"] or lines[0]["notice"] != "导出失败：磁盘空间不足" \
                    or lines[0]["format"] != kind:
                fail("an export onto a full disk: %s %s" % (lines, result.stderr[-2000:]))
            print("ok: a full disk is reported for %s as %s" % (kind.upper(), lines[0]["notice"]))

    # --- a loopback server that counts what a browser asks of it
    def leak_server(self, serving, requests):
        """Serves files under /files/ from `serving`; every other path is recorded and
        answered 404. Returns the server (already serving) and its origin."""

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append(self.path)
                served = os.path.join(serving, self.path.lstrip("/"))
                if self.path.startswith("/files/") and os.path.isfile(served):
                    with open(served, "rb") as f:
                        body = f.read()
                    self.send_response(200)
                    self.send_header("Content-Type", "image/svg+xml" if served.endswith(".svg") else "text/html")
                else:
                    body = b"leak"
                    self.send_response(404)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            do_POST = do_GET

            def log_message(self, *arguments):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        return server, "http://127.0.0.1:%d" % server.server_address[1]

    def requests_of_index(self, origin, files, prefix, names, suffix, requests):
        """Opens an index page framing every `prefix`+name+`suffix` document in Chromium and
        gives the paths requested other than the documents themselves."""
        index = os.path.join(files, prefix + "index.html")
        with open(index, "w") as f:
            f.write("<!doctype html><body>" + "".join(
                "<iframe src=\"/files/%s%s%s\" width=\"140\" height=\"80\"></iframe>" % (prefix, name, suffix)
                for name in names) + "</body>")
        requests.clear()
        self.chromium_dom("%s/files/%sindex.html" % (origin, prefix))
        # The browser's own request for the page's icon is no load of the documents.
        return sorted(set(path for path in requests if not path.startswith("/files/") and path != "/favicon.ico"))

    def expect_no_loads(self, server, origin, files, names, suffix, requests, minimum):
        """The original documents ("raw-") make at least `minimum` requests, so that the
        harness is seen to see them; the exported ones ("clean-") make none."""
        leaks = self.requests_of_index(origin, files, "raw-", names, suffix, requests)
        if len(leaks) < minimum:
            fail("the original documents requested only %s; the check would see too little" % leaks)
        print("original documents, Chromium requested: %s" % " ".join(leaks))
        leaks = self.requests_of_index(origin, files, "clean-", names, suffix, requests)
        server.shutdown()
        if leaks:
            fail("exported documents made requests: %s" % leaks)

    # --- hostile SVG documents
    def hostile_svgs(self):
        requests = []
        serving = self.folder("serving")
        server, origin = self.leak_server(serving, requests)
        port = server.server_address[1]
        svg = "http://www.w3.org/2000/svg"
        deep = "<g>" * 5000 + "<image href=\"/leak/deep\" width=\"5\" height=\"5\"/>" + "</g>" * 5000
        cases = {
            "script": "<script>fetch('/leak/script')</script><script href=\"/leak/script-src\"/>",
            "handlers": "<rect width=\"10\" height=\"10\" onload=\"fetch('/leak/onload')\"/>"
                        "<image width=\"5\" height=\"5\" href=\"data:image/png;base64,x\" onerror=\"fetch('/leak/onerror')\"/>",
            "xlink-prefix": "<image q:href=\"/leak/xlink\" width=\"10\" height=\"10\" xmlns:q=\"http://www.w3.org/1999/xlink\"/>"
                            "<a q:href=\"javascript:fetch('/leak/js')\" xmlns:q=\"http://www.w3.org/1999/xlink\"><text>x</text></a>",
            "animate": "<image width=\"10\" height=\"10\"><set attributeName=\"href\" to=\"/leak/set\"/></image>"
                       "<a><animate attributeName=\"href\" values=\"javascript:fetch('/leak/animate')\"/><text>a</text></a>",
            "url-http": "<style>@import url(%s/leak/import);rect{fill:url(%s/leak/fill#g)}</style>"
                        "<rect width=\"9\" height=\"9\" style=\"fill:url(%s/leak/style#g)\" filter=\"url(%s/leak/filter#f)\"/>"
                        % (origin, origin, origin, origin),
            "url-protocol-relative": "<image href=\"//127.0.0.1:%d/leak/relative\" width=\"9\" height=\"9\"/>"
                                     "<rect width=\"9\" height=\"9\" style=\"fill:\\75 rl(//127.0.0.1:%d/leak/escaped)\"/>"
                                     % (port, port),
            "foreign-object": "<foreignObject width=\"50\" height=\"50\"><img xmlns=\"http://www.w3.org/1999/xhtml\" "
                              "src=\"/leak/foreign\"/></foreignObject>",
            "deep": deep,
        }
        files = os.path.join(serving, "files")
        os.makedirs(files)
        pairs = []
        for name, inner in cases.items():
            prolog = "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/css\" href=\"/leak/stylesheet-%s\"?>\n" % name
            document = "%s<svg xmlns=\"%s\" width=\"120\" height=\"60\" onload=\"fetch('/leak/root')\">%s" \
                       "<circle cx=\"30\" cy=\"30\" r=\"20\" fill=\"teal\"/></svg>" % (prolog, svg, inner)
            raw = os.path.join(files, "raw-%s.svg" % name)
            with open(raw, "w", encoding="utf-8") as f:
                f.write(document)
            pairs += [raw, os.path.join(files, "clean-%s.svg" % name)]
        lines = self.drive("svg", *pairs)
        if len(lines) != len(cases) or not all(line["written"] for line in lines):
            fail("sanitised SVGs not all written: %s" % lines)
        for name in cases:
            clean = os.path.join(files, "clean-%s.svg" % name)
            subprocess.run(["xmllint", "--noout", clean], check=True, timeout=60)
            with open(clean, encoding="utf-8") as f:
                text = f.read()
            for word in ["/leak", "script", "onload", "onerror", "javascript", "animate", "<set", "stylesheet",
                         "foreignobject", "@import"]:
                if word in text.lower():
                    fail("%s: %r survived:\n%s" % (name, word, text[:2000]))
            if "<circle" not in text:
                fail("%s: the harmless picture was lost:\n%s" % (name, text[:2000]))

        self.expect_no_loads(server, origin, files, cases, ".svg", requests, 1)
        print("ok: %d hostile SVGs sanitised, no request from Chromium" % len(cases))

    # --- hostile HTML clips
    def hostile_html(self):
        """Clips whose text is HTML with one kind of attack each, exported as HTML: opened in
        Chromium from a loopback server, the originals make requests there (and run their
        scripts), the exported pages none."""
        requests = []
        serving = self.folder("serving")
        server, origin = self.leak_server(serving, requests)
        port = server.server_address[1]
        cases = {
            "script": "<script>fetch('/leak/script')</script><script src=\"/leak/script-src\"></script>",
            "handlers": "<img src=\"data:image/png;base64,x\" onerror=\"fetch('/leak/onerror')\">"
                        "<body onload=\"fetch('/leak/onload')\">",
            "pictures": "<img src=\"/leak/img\"><img srcset=\"/leak/srcset 2x\"><video poster=\"/leak/poster\"></video>"
                        "<input type=\"image\" src=\"/leak/input\"><table background=\"/leak/table\"><tr><td>t</td></tr>"
                        "</table><picture><source srcset=\"/leak/source\"><img></picture>",
            "styles": "<link rel=\"stylesheet\" href=\"/leak/link\"><style>@import url(/leak/import);"
                      "p{background:url(/leak/style-bg)}</style><p style=\"background:url(/leak/inline)\">s</p>"
                      "<p style=\"background:\\75 rl(/leak/escaped)\">e</p>",
            "frames": "<iframe src=\"/leak/iframe\"></iframe><object data=\"/leak/object\"></object>"
                      "<embed src=\"/leak/embed\">",
            "redirect": "<meta http-equiv=\"refresh\" content=\"0;url=/leak/refresh\">"
                                "<base href=\"http://127.0.0.1:%d/leak/base/\"><img src=\"relative.png\">" % port,
            "inline-svg": "<svg><image href=\"/leak/svg-image\" width=\"9\" height=\"9\"/>"
                          "<script>fetch('/leak/svg-script')</script></svg>"
                          "<math><mtext><img src=\"/leak/math\"></mtext></math>",
            "form": "<form id=\"f\" action=\"/leak/form\" method=\"post\"><button>go</button></form>"
                    "<img src=\"x\" onerror=\"document.getElementById('f').submit()\">",
        }
        files = os.path.join(serving, "files")
        os.makedirs(files)
        pairs = []
        for name, inner in cases.items():
            with open(os.path.join(files, "raw-%s.html" % name), "w", encoding="utf-8") as f:
                f.write("<div><h1>kept %s</h1>%s<p>text of %s</p></div>" % (name, inner, name))
            pairs += [os.path.join(files, "raw-%s.html" % name), os.path.join(files, "clean-%s.html" % name)]
        lines = self.drive("html", *pairs)
        if len(lines) != len(cases) or not all(line["written"] for line in lines):
            fail("HTML exports not all written: %s" % lines)
        for name in cases:
            with open(os.path.join(files, "clean-%s.html" % name), encoding="utf-8") as f:
                text = f.read()
            for word in ["/leak", "<script", "onerror", "onload", "<iframe", "<object", "<embed", "@import",
                         "refresh", "<base", "<link", "<svg", "<form"]:
                if word in text.lower():
                    fail("%s: %r survived:\n%s" % (name, word, text[:2000]))
            if "<h1>kept %s</h1>" % name not in text or "text of %s" % name not in text:
                fail("%s: the document was lost:\n%s" % (name, text[:2000]))
            if "Content-Security-Policy" not in text:
                fail("%s: no policy in the page:\n%s" % (name, text[:600]))

        self.expect_no_loads(server, origin, files, cases, suffix=".html", requests=requests, minimum=10)
        print("ok: %d hostile HTML clips exported, no request from Chromium" % len(cases))

    # --- Obsidian
    def obsidian(self):
        vault = self.folder("vault")
        lines = self.drive("obsidian", vault)
        notes = sorted(os.listdir(os.path.join(vault, "Vastel")))
        if len(notes) != 3:
            fail("expected three notes, found %s" % notes)
        # The same clip twice: one name and the next of its series.
        first, second = [line["notice"][len("已保存到 Obsidian："):] for line in lines[:2]]
        pattern = re.compile(r"^\d{4}-\d\d-\d\d \d{6} 季度报告 Quarterly\.md$")
        if not pattern.match(first) or second != first[:-3] + " 2.md":
            fail("note names %s %s" % (first, second))
        if not all(line["notice"].startswith("已保存到 Obsidian：") for line in lines):
            fail("notices %s" % lines)
        import yaml
        for name in notes:
            with open(os.path.join(vault, "Vastel", name), encoding="utf-8") as f:
                content = f.read()
            match = re.match(r"^---\n(.*?)\n---\n\n(.*)$", content, re.S)
            if not match:
                fail("no front matter in %s:\n%s" % (name, content))
            front = yaml.safe_load(match.group(1))
            if sorted(front) != ["app", "created", "source"] or front["app"] != "Vastel" \
                    or not isinstance(front["source"], str):
                fail("front matter %r" % front)
            created = front["created"]
            created = created if isinstance(created, str) else created.strftime("%Y-%m-%d %H:%M:%S")
            if not re.match(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$", created) \
                    or created.replace(":", "")[:17] != name[:17]:
                fail("created %r does not match the name %s" % (created, name))
            if match.group(2) != MARKDOWN:
                fail("note text differs:\n" + match.group(2))
        print("ok: Obsidian notes %s" % notes)

    # --- the preview windows
    def previews(self):
        import xshot
        pictures = self.folder("previews")
        lines = self.drive("preview", pictures)
        titles = [(line["title"], line["width"], line["height"], line["written"]) for line in lines]
        if titles != [("预览 HTML", 900, 680, True), ("预览 SVG", 900, 680, True)]:
            fail("preview windows %s" % lines)
        for name in os.listdir(pictures):
            self.keep(os.path.join(pictures, name))
        # The pictures are what the X server showed once the page was there, without any
        # resize: the document's colours must be in the page's area. The table's header
        # (#eef3f3) and dark text are in both; the SVG lies on its page's grey (#f1f3f5).
        header, dark = xshot.near((0xEE, 0xF3, 0xF3)), (lambda pixel: sum(pixel) < 3 * 90)
        for line in lines:
            _, _, rows = xshot.read_png(os.path.join(pictures, line["format"]))
            area = line["page"]
            shares = {"header": xshot.share(rows, area, header), "text": xshot.share(rows, area, dark)}
            if line["format"] == "preview-svg.png":
                shares["page"] = xshot.share(rows, area, xshot.near((0xF1, 0xF3, 0xF5)))
            least = {"header": 0.01, "text": 0.001, "page": 0.5}
            if not line["drawn"] or any(value < least[key] for key, value in shares.items()):
                fail("%s shows no document (drawn %s, shares %s); pictures in %s"
                     % (line["title"], line["drawn"], shares, self.shots or pictures))
        print("ok: preview windows show their documents")

    def run(self):
        owner = self.copy(MARKDOWN)
        try:
            self.every_format()
        finally:
            owner.kill()

    def outcomes(self):
        owner = self.copy(MARKDOWN)
        try:
            self.cancel_and_failure()
            self.obsidian()
            self.previews()
        finally:
            owner.kill()


def main(script=__file__, scenario=Run.run):
    status = on_private_display(script, NEEDED, MODULES)
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-export-") as root:
        run = Run(root)
        scenario(run)
    if run.skipped:
        print("skipped: %d check(s) could not be made here" % len(run.skipped))
        return SKIP
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
