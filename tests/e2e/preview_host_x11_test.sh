#!/usr/bin/env bash
# The previews drawn by the preview host (the real vastel) under Xvfb with a window manager.
set -euo pipefail
binary="$VASTEL_BUILD_DIR/tests/app_PreviewHostX11Test"
command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null || { echo "skipped: Xvfb, openbox, xdotool needed"; exit 77; }
[[ -x "$binary" ]] || { echo "missing $binary"; exit 1; }
WITH_WM=1 QT_QPA_PLATFORM=xcb VASTEL_REQUIRE_X11=1 "$VASTEL_TEST_SUPPORT/with-xvfb.sh" "$binary" --gtest_brief=1
