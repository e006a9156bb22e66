"""What the export flow of the real program does besides writing files: cancelled
dialogs write nothing and say nothing, a write that fails posts "导出失败：…" and
leaves no file, two saves of one clip to an Obsidian vault give two notes of one
series with YAML front matter that a YAML reader reads back, and the HTML and SVG
preview windows open titled "预览 HTML" and "预览 SVG" at 900 x 680 and show their
documents on the screen without being resized.
The scenario lives with the other export checks in export_flow_test."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_flow_test  # noqa: E402

if __name__ == "__main__":
    sys.exit(export_flow_test.main(__file__, export_flow_test.Run.outcomes))
