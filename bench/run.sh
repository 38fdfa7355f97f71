#!/usr/bin/env bash
# Runs every benchmark executable built in BUILD (default: build).
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
