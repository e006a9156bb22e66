#!/usr/bin/env bash
# The application delegate and the clip store on a real X11 clipboard (private Xvfb
# with openbox), where a missing display is a failure rather than a skip.
set -euo pipefail
for tool in Xvfb xclip openbox; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
export QT_QPA_PLATFORM=xcb VASTEL_REQUIRE_X11=1 WITH_WM=1
exec "$VASTEL_TEST_SUPPORT/with-xvfb.sh" "$VASTEL_BUILD_DIR/tests/app_AppDelegateX11Test" --gtest_brief=1
