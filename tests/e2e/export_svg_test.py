"""Hostile SVG documents exported through the real flow come out sanitised.

Each document carries one kind of attack (script, event handlers, an XLink href under
a foreign prefix, an animation setting a link, url() to the network and to //host,
HTML in a foreign object, an xml-stylesheet instruction, nesting 5,000 levels deep).
export_driver exports each as SVG; the results must be valid XML (xmllint) and keep
the harmless drawing. Headless Chromium then shows all of them as documents from a
loopback server: the unsanitised ones make requests there, the sanitised ones none."""

import os
import subprocess
import sys

from export_flow_support import ExportRun, fail, main


class Scenario(ExportRun):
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


if __name__ == "__main__":
    sys.exit(main(__file__, Scenario.hostile_svgs, Scenario))
