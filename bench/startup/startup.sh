#!/usr/bin/env bash
# Start-up time of the window, without a splash picture: the whole process from exec to the
# first paint of the main window, under a virtual X server (xvfb-run) and with the offscreen
# platform, each run with a fresh settings store.
# usage: bench/startup/startup.sh [BUILD] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-20}
exe="$build/bench/startup/startup_bench"
[ -x "$exe" ] || { echo "startup.sh: $exe is not built" >&2; exit 2; }
home=$(mktemp -d)
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$home"' EXIT

measure() {  # label, then the command that runs one start
  local label=$1; shift
  local total=0 best=999999 ms
  "$@" >/dev/null  # warm the file cache
  for _ in $(seq "$runs"); do
    rm -rf "$home/.config"
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    total=$(( total + ms ))
    (( ms < best )) && best=$ms
  done
  echo "$label: mean $(( total / runs )) ms, best $best ms over $runs starts (exec to first paint)"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "offscreen" env HOME="$home" QT_QPA_PLATFORM=offscreen "$exe"
if command -v xvfb-run >/dev/null && command -v Xvfb >/dev/null; then
  # One X server for every run, so its own start is not counted.
  display=":$(( 90 + RANDOM % 100 ))"
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  trap 'kill $xpid 2>/dev/null; rm -rf "$home"' EXIT
  sleep 1
  measure "Xvfb" env HOME="$home" DISPLAY="$display" QT_QPA_PLATFORM=xcb "$exe"
fi
