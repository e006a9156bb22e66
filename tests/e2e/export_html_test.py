"""Clips whose text is HTML holding scripts, event handlers, remote pictures and styles,
frames, a refresh and a base, inline SVG and MathML, and a form are exported as HTML by
the real flow. Opened in headless Chromium from a loopback server, the original texts
make requests there; the exported pages make none, keep the document's text and carry
a Content-Security-Policy. The scenario lives with the other export checks in
export_flow_test."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_flow_test  # noqa: E402

if __name__ == "__main__":
    sys.exit(export_flow_test.main(__file__, export_flow_test.Run.hostile_html))
