#!/usr/bin/env bash
# Our clipboard and window layer against a real X server and real X clients (xclip,
# openbox, other programs): runs the X11 test programs, each on its own private Xvfb
# with openbox, where a missing display is a failure rather than a skip.
set -euo pipefail
for tool in Xvfb xclip openbox; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
export QT_QPA_PLATFORM=xcb VASTEL_REQUIRE_X11=1 WITH_WM=1
# A program that skipped a test (77) leaves the run skipped unless another one failed.
status=0
for name in platform_X11PasteboardTest platform_X11SelectionReaderTest platform_X11WorkspaceTest app_X11CaptureTest; do
    "$VASTEL_TEST_SUPPORT/with-xvfb.sh" "$VASTEL_BUILD_DIR/tests/$name" && continue
    code=$?
    if [[ $code -eq 77 ]]; then
        [[ $status -eq 1 ]] || status=77
    else
        status=1
    fi
done
exit "$status"
