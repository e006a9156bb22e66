#!/usr/bin/env bash
# The X11 hot-key facility against a real X server: runs its test executable under a
# private Xvfb with the xcb platform.
set -euo pipefail
binary="$VASTEL_BUILD_DIR/tests/platform_X11GlobalHotKeysTest"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "skipped: Xvfb, xdotool needed"; exit 77; }
[[ -x "$binary" ]] || { echo "missing $binary"; exit 1; }
QT_QPA_PLATFORM=xcb VASTEL_REQUIRE_X11=1 "$VASTEL_TEST_SUPPORT/with-xvfb.sh" "$binary" --gtest_brief=1
