#!/usr/bin/env bash
# The command line is answered without a display: --help prints the options and ends
# with 0 (it used to abort in the attempt to reach a display), --version prints the
# version; neither starts an instance.
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" HOME="$work" \
        timeout 20 "$VASTEL_BIN" "$@"; }

for asked in --help -h --help-all; do
    rc=0
    run "$asked" >"$work/out" 2>"$work/err" || rc=$?
    [[ "$rc" == 0 ]] || { echo "$asked ended with $rc"; cat "$work/err"; exit 1; }
    grep -q -- "--show-settings <page>" "$work/out" || { echo "$asked printed no options"; cat "$work/out"; exit 1; }
    grep -q -- "--show-history" "$work/out" || { echo "$asked left out --show-history"; exit 1; }
    if grep -q -- "--relaunch" "$work/out"; then echo "$asked shows the hidden --relaunch"; exit 1; fi
done
run --version >"$work/out"
grep -q "^Vastel [0-9]" "$work/out" || { echo "--version printed: $(cat "$work/out")"; exit 1; }
[[ ! -e "$work/runtime/vastel/instance" ]] || { echo "an instance was started"; exit 1; }
echo "help and version without a display"
