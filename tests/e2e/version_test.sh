#!/usr/bin/env bash
# The executable exists and reports its version without needing a display.
set -euo pipefail
out="$("$VASTEL_BIN" --version)"
[[ "$out" =~ ^Vastel\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "unexpected: $out"; exit 1; }
echo "version ok: $out"
