#!/usr/bin/env bash
# The settings pages with real key presses under Xvfb and openbox: a hot key recorded on
# the shortcut page is grabbed at once, and one held elsewhere is refused in place.
set -euo pipefail
binary="$VASTEL_BUILD_DIR/tests/app_ShortcutSettingsPageX11Test"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v openbox >/dev/null || { echo "skipped: Xvfb, xdotool, openbox needed"; exit 77; }
[[ -x "$binary" ]] || { echo "missing $binary"; exit 1; }
WITH_WM=1 QT_QPA_PLATFORM=xcb VASTEL_REQUIRE_X11=1 "$VASTEL_TEST_SUPPORT/with-xvfb.sh" "$binary" --gtest_brief=1
