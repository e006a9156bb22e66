#!/usr/bin/env bash
# Our clipboard and window layer against a real X server and real X clients (xclip,
# openbox, other programs): runs the X11 test programs, each on its own private Xvfb
# with openbox, where a missing display is a failure rather than a skip.
set -euo pipefail
for tool in Xvfb xclip openbox; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
export QT_QPA_PLATFORM=xcb VASTEL_REQUIRE_X11=1 WITH_WM=1
status=0
for name in platform_X11PasteboardTest platform_X11WorkspaceTest app_X11CaptureTest; do
    "$VASTEL_TEST_SUPPORT/with-xvfb.sh" "$VASTEL_BUILD_DIR/tests/$name" || status=1
done
exit "$status"
