"""Clips whose text is HTML holding scripts, event handlers, remote pictures and styles,
frames, a refresh and a base, inline SVG and MathML, and a form are exported as HTML by
the real flow. Opened in headless Chromium from a loopback server, the original texts
make requests there; the exported pages make none, keep the document's text and carry
a Content-Security-Policy."""

import os
import sys

from export_flow_support import ExportRun, fail, main


class Scenario(ExportRun):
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


if __name__ == "__main__":
    sys.exit(main(__file__, Scenario.hostile_html, Scenario))
