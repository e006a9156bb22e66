#!/usr/bin/env bash
# A second launch of the program hands over to the running one and ends with status 0;
# the first keeps running and is asked to come forward.
set -euo pipefail
work="$(mktemp -d)"
first=""
cleanup() { [[ -n "$first" ]] && kill "$first" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
       XDG_CONFIG_HOME="$work/home/config" QT_QPA_PLATFORM=offscreen \
       QT_LOGGING_RULES="app.vastel.clipboard.instance.info=true"

"$VASTEL_BIN" 2>"$work/first.log" &
first=$!
for _ in $(seq 100); do
    [[ -S "$work/runtime/vastel/instance" ]] && break
    sleep 0.1
done
[[ -S "$work/runtime/vastel/instance" ]] || { echo "first instance never listened"; cat "$work/first.log"; exit 1; }

rc=0
timeout 20 "$VASTEL_BIN" --show-history || rc=$?
[[ "$rc" == 0 ]] || { echo "second launch ended with $rc"; exit 1; }
for _ in $(seq 50); do
    grep -q "asked to show the history" "$work/first.log" && break
    sleep 0.1
done
grep -q "asked to show the history" "$work/first.log" || { echo "first instance was not asked"; cat "$work/first.log"; exit 1; }
kill -0 "$first" || { echo "first instance is gone"; exit 1; }
echo "second launch handed over and ended with 0"
