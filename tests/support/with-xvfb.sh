#!/usr/bin/env bash
# Runs a command on a private X display (Xvfb picks a free number itself), with
# openbox as the window manager when WITH_WM=1. Usage: with-xvfb.sh CMD ARGS...
# Keys never repeat there (-r): a key pressed by xdotool is held until its release
# arrives, and on a loaded machine that can be later than the server's repeat delay.
set -euo pipefail
fifo="$(mktemp -u)"; mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -r 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r number <"$fifo"; rm -f "$fifo"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
wm_pid=""
wm_log=""
if [[ "${WITH_WM:-0}" == 1 ]]; then
    wm_log="$(mktemp)"
    # Openbox has taken the screen once it names its check window on the root; under a
    # full parallel run that can take many seconds. Now and then it ends at start on a
    # loaded machine (a CI run lost a test to that once): its log is shown and it is
    # started again rather than leaving the scenario without a window manager.
    for attempt in 1 2 3; do
        openbox >"$wm_log" 2>&1 & wm_pid=$!
        taken=0
        for _ in $(seq 600); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { taken=1; break; }
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.1
        done
        [[ "$taken" == 1 ]] && break
        echo "openbox ended at start (attempt $attempt):" >&2
        cat "$wm_log" >&2 || true
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    done
    # Scenarios that play a slow window manager pause and resume it by this number.
    export VASTEL_E2E_WM_PID="$wm_pid"
fi
# The command's status is the script's: a window manager or server already gone must not
# turn a passed run into a failure.
cleanup() {
    if [[ -n "$wm_pid" ]]; then kill "$wm_pid" 2>/dev/null || true; fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    if [[ -n "$wm_log" ]]; then rm -f "$wm_log"; fi
}
trap cleanup EXIT
"$@"
