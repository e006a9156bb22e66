#!/usr/bin/env bash
# The shell's windows, toasts and taskbar state under Xvfb with a window manager.
set -euo pipefail
binary="$VASTEL_BUILD_DIR/tests/app_ShellWindowsX11Test"
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "skipped: Xvfb, openbox needed"; exit 77; }
[[ -x "$binary" ]] || { echo "missing $binary"; exit 1; }
WITH_WM=1 QT_QPA_PLATFORM=xcb VASTEL_REQUIRE_X11=1 "$VASTEL_TEST_SUPPORT/with-xvfb.sh" "$binary" --gtest_brief=1
