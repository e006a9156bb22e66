#!/usr/bin/env bash
# Runs every benchmark executable in the given folder, one after another.
set -euo pipefail
dir="${1:-build/bench}"
for b in "$dir"/*Bench; do
    [[ -x "$b" ]] || continue
    echo "== $(basename "$b")"
    "$b" "${@:2}"
done
