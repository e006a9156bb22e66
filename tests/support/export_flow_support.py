"""The export flow of the real program as the export scripts drive it: the test program
export_driver runs the application delegate on the X11 clipboard with a file chooser that
answers instead of a person; a loopback server counts what headless Chromium asks of it;
LibreOffice and Chromium read what was written.

Pictures (Chromium's renderings, the preview windows) are copied to $VASTEL_SHOTS_DIR
when it is set, for a person to look at."""

import http.server
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading

from e2e_support import SKIP, on_private_display, private_folders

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


def in_order(text, expected, what):
    """Each of `expected` found in `text`, each after the one before."""
    at = 0
    for piece in expected:
        found = text.find(piece, at)
        if found < 0:
            fail("%s: %r missing after position %d in:\n%s" % (what, piece, at, text))
        at = found + len(piece)


class ExportRun:
    """A folder of the test's, the export driver run in it, and the readers of its files."""

    def __init__(self, root):
        self.root = root
        self.build = os.environ["VASTEL_BUILD_DIR"]
        self.source = os.environ["VASTEL_SOURCE_DIR"]
        self.driver = os.path.join(self.build, "tests", "e2e", "export_driver")
        self.env = private_folders(root)
        self.env["QT_QPA_PLATFORM"] = "xcb"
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


def main(script, scenario, run_class=ExportRun):
    """Runs scenario(run) on a private display, `run` a `run_class` (an ExportRun with
    the script's checks); skipped when a check could not be made here."""
    status = on_private_display(script, NEEDED, MODULES)
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-export-") as root:
        run = run_class(root)
        scenario(run)
    if run.skipped:
        print("skipped: %d check(s) could not be made here" % len(run.skipped))
        return SKIP
    print("ok")
    return 0
