"""The converter's RTF opens in LibreOffice and its HTML page renders in Chromium.

The document benchmark converts a Markdown fixture (--convert-only writes the HTML and
RTF it produced). LibreOffice turns the RTF into a PDF whose text, read by pdftotext,
must hold the headings, list items and table cells in document order; headless
Chromium must load the HTML page and show the same structure in its DOM.
"""
import html as html_entities
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from e2e_support import SKIP
from export_flow_support import in_order


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def task_items_on_one_line(chrome, html, tmp):
    """A task item's box and its text share a line in Chromium (the text's paragraph,
    a block, put it on a line below the box), and its nested list still starts below."""
    with open(html, encoding="utf-8") as f:
        page = f.read()
    # The page refuses scripts (its policy); the copy that measures it does not.
    page = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>', "", page)
    script = """<script>
var items = [];
document.querySelectorAll('li[style]').forEach(function (li) {
  var box = document.createRange();
  box.setStart(li.firstChild, 0);
  box.setEnd(li.firstChild, 1);
  var p = li.querySelector('p');
  items.push([p.textContent, Math.round(box.getBoundingClientRect().top), Math.round(p.getClientRects()[0].top)]);
});
document.body.setAttribute('data-items', JSON.stringify(items));
</script>"""
    probe = os.path.join(tmp, "probe.html")
    with open(probe, "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", script + "</body>"))
    dom = subprocess.run(chrome + ["--virtual-time-budget=3000", "--dump-dom", "file://" + probe],
                         capture_output=True, timeout=120).stdout.decode("utf-8")
    found = re.search(r'data-items="([^"]*)"', dom)
    if not found:
        fail("Chromium measured no task item")
    items = json.loads(html_entities.unescape(found.group(1)))
    if len(items) != 2:
        fail("task items measured: %s" % items)
    for text, box, line in items:
        if abs(box - line) > 2:
            fail("the box of %r stands at %d px, its text at %d px" % (text, box, line))
    print("ok: task boxes and their texts share a line: %s" % items)


def deep_lists_stand_in_no_further(chrome, converter, tmp):
    """Lists nested far deeper than a page is wide keep their text in a column of most of
    the width: past eight levels they stand in no further (32 levels of indent left the
    text a column of nothing, and a PDF of it 1,724 pages without a word)."""
    markdown = os.path.join(tmp, "deep.md")
    with open(markdown, "w", encoding="utf-8") as f:
        f.write("".join("  " * level + "- level %d\n" % level for level in range(60)))
        f.write("\n" + "- " * 100000 + "the deepest text\n")
    html = os.path.join(tmp, "deep.html")
    subprocess.run([converter, markdown, "--html-out=" + html, "--rtf-out=" + os.path.join(tmp, "deep.rtf"),
                    "--convert-only"], check=True, timeout=120)
    with open(html, encoding="utf-8") as f:
        page = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>', "", f.read())
    script = """<script>
var found = {};
document.querySelectorAll('p').forEach(function (p) {
  var r = p.getBoundingClientRect();
  if (/level 59|the deepest text/.test(p.textContent))
    found[p.textContent.indexOf('deepest') >= 0 ? 'deepest' : 'level'] = [Math.round(r.left), Math.round(r.width)];
});
document.body.setAttribute('data-found', JSON.stringify(found));
</script>"""
    probe = os.path.join(tmp, "deep-probe.html")
    with open(probe, "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", script + "</body>"))
    dom = subprocess.run(chrome + ["--window-size=1280,900", "--virtual-time-budget=5000", "--dump-dom",
                                   "file://" + probe], capture_output=True, timeout=300).stdout.decode("utf-8")
    found = re.search(r'data-found="([^"]*)"', dom)
    if not found:
        fail("Chromium measured nothing of the deep lists")
    found = json.loads(html_entities.unescape(found.group(1)))
    for name in ("level", "deepest"):
        if name not in found:
            fail("the %s text is missing: %s" % (name, found))
        left, width = found[name]
        if left > 1280 * 0.4 or width < 1280 * 0.4:
            fail("the %s text stands at %d px, %d px wide" % (name, left, width))
    print("ok: deep lists keep their text in a wide column: %s" % found)


def main():
    build = os.environ["VASTEL_BUILD_DIR"]
    source = os.environ["VASTEL_SOURCE_DIR"]
    converter = os.path.join(build, "bench", "DocumentBench")
    if not os.access(converter, os.X_OK):
        fail("the converter %s is not built (target DocumentBench)" % converter)
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    chromium = "/usr/bin/chromium" if os.access("/usr/bin/chromium", os.X_OK) else shutil.which("chromium")
    pdftotext = shutil.which("pdftotext")
    if not soffice or not chromium or not pdftotext:
        print("SKIP: LibreOffice, Chromium or pdftotext is not installed")
        sys.exit(SKIP)

    sample = os.path.join(source, "tests", "data", "document", "sample.md")
    with tempfile.TemporaryDirectory(prefix="vastel-document-") as tmp:
        html = os.path.join(tmp, "sample.html")
        rtf = os.path.join(tmp, "sample.rtf")
        subprocess.run([converter, sample, "--html-out=" + html, "--rtf-out=" + rtf, "--convert-only"],
                       check=True, timeout=60)
        with open(rtf, "rb") as f:
            data = f.read()
        if not data.startswith(b"{\\rtf1") or any(b > 0x7F for b in data):
            fail("the RTF is not 7-bit RTF")

        expected = ["Vastel Report 标题", "Intro paragraph", "Items", "First item", "Second item",
                    "Nested one", "Nested two", "Done task", "Open task",
                    "Name", "Qty", "Note", "Apple", "3", "红色", "Pear", "5", "green",
                    "Quoted line", "let x = 1", "Closing words 结束。"]

        # LibreOffice with a private profile, so that parallel runs do not collide.
        profile = "file://" + os.path.join(tmp, "profile")
        result = subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--norestore",
                                 "--convert-to", "pdf", "--outdir", tmp, rtf],
                                capture_output=True, text=True, timeout=300)
        pdf = os.path.join(tmp, "sample.pdf")
        if result.returncode != 0 or not os.path.exists(pdf):
            fail("LibreOffice could not convert the RTF: %s %s" % (result.stdout, result.stderr))
        text = subprocess.run([pdftotext, "-layout", pdf, "-"], check=True, capture_output=True,
                              timeout=60).stdout.decode("utf-8")
        in_order(text, expected, "PDF text")
        if "\\u" in text or "{\\" in text:
            fail("RTF control words leaked into the text:\n" + text)
        # Bullets and ballot boxes come through as characters, not as escapes.
        for mark in ["☑", "☐"]:
            if mark not in text:
                fail("%s missing from the PDF text:\n%s" % (mark, text))

        # Chromium loads the page from disk with a private profile and no network.
        chrome = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run",
                  "--user-data-dir=" + os.path.join(tmp, "chromium")]
        dom = subprocess.run(chrome + ["--dump-dom", "file://" + html], capture_output=True, timeout=120)
        if dom.returncode != 0:
            fail("Chromium failed: %s" % dom.stderr.decode("utf-8", "replace"))
        dom = dom.stdout.decode("utf-8")
        in_order(dom, ["<h1>Vastel Report 标题</h1>", "<h2>Items</h2>", "<li><p>First item</p></li>",
                       "<ol start=\"1\"><li><p>Nested one</p></li>", "☑ <p>Done task</p>",
                       "<th style=\"text-align:left;white-space:nowrap\">Name</th>",
                       "<th style=\"text-align:center;white-space:nowrap\">Qty</th>",
                       "<td style=\"text-align:right;white-space:nowrap\">红色</td>", "<blockquote><p>Quoted line</p></blockquote>",
                       "<pre><code>let x = 1\n</code></pre>"], "Chromium DOM")
        task_items_on_one_line(chrome, html, tmp)
        deep_lists_stand_in_no_further(chrome, converter, tmp)
        shot = os.path.join(tmp, "page.png")
        subprocess.run(chrome + ["--screenshot=" + shot, "--window-size=800,1200", "file://" + html],
                       capture_output=True, timeout=120)
        if not os.path.exists(shot) or os.path.getsize(shot) < 5000:
            fail("Chromium made no screenshot of the page")
        print("ok: RTF through LibreOffice and HTML through Chromium")


if __name__ == "__main__":
    main()
