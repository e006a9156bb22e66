"""Hostile SVG documents exported through the real flow come out sanitised.

Each document carries one kind of attack (script, event handlers, an XLink href under
a foreign prefix, an animation setting a link, url() to the network and to //host,
HTML in a foreign object, an xml-stylesheet instruction, nesting 5,000 levels deep).
export_driver exports each as SVG; the results must be valid XML (xmllint) and keep
the harmless drawing. Headless Chromium then shows all of them as documents from a
loopback server: the unsanitised ones make requests there, the sanitised ones none.
The scenario lives with the other export checks in export_flow_test."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_flow_test  # noqa: E402

if __name__ == "__main__":
    sys.exit(export_flow_test.main(__file__, export_flow_test.Run.hostile_svgs))
