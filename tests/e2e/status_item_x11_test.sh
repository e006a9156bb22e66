#!/usr/bin/env bash
# The tray icon and its menu in a real system tray, clicked with xdotool, under Xvfb
# with a window manager.
set -euo pipefail
binary="$VASTEL_BUILD_DIR/tests/app_StatusItemX11Test"
for tool in Xvfb openbox trayer xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[[ -x "$binary" ]] || { echo "missing $binary"; exit 1; }
# trayer holds the tray's selection for as long as the test runs.
run_with_tray() {
    trayer --edge bottom --align right --widthtype pixel --width 120 --height 28 >/dev/null 2>&1 &
    local tray=$!
    trap 'kill "$tray" 2>/dev/null || true' EXIT
    "$@"
}
export -f run_with_tray
WITH_WM=1 QT_QPA_PLATFORM=xcb VASTEL_REQUIRE_X11=1 "$VASTEL_TEST_SUPPORT/with-xvfb.sh" \
    bash -c 'run_with_tray "$@"' _ "$binary" --gtest_brief=1
