#!/usr/bin/env bash
# Sticky notes and the word splitter on a real X server with a window manager: keys
# typed with xdotool, the clipboard read with xclip.
set -euo pipefail
binary="$VASTEL_BUILD_DIR/tests/app_StickyNotesX11Test"
for tool in Xvfb openbox xdotool xclip xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[[ -x "$binary" ]] || { echo "missing $binary"; exit 1; }
WITH_WM=1 QT_QPA_PLATFORM=xcb VASTEL_REQUIRE_X11=1 "$VASTEL_TEST_SUPPORT/with-xvfb.sh" "$binary" --gtest_brief=1
