#!/usr/bin/env bash
# A run in the window against orvandel-cli convert --jobs 1 on the same files: each side works
# on fresh copies, with a fresh settings store and journal folder of the same choices. Prints
# each run's wall time (the window's from the press to the end of the run, the command's the
# whole process), the medians and their ratio, and the window's longest gap between two turns
# of its event loop.
#
# Usage: bench/window/window.sh BUILD_DIR (--book FILE [--copies K] | --small K) [--runs N]
#   --book FILE   this workbook, K copies of it (default 1); a .xls or .ods goes through LibreOffice
#   --small K     K copies of the sample workbook samples/Orders.xlsx (small workbooks)
#   --runs N      timed runs of each side (default 3)
# The window runs on DISPLAY when set, else on Qt's offscreen platform.
set -euo pipefail

usage() { sed -n '8,12p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

[ $# -ge 1 ] || usage
build=$1; shift
here=$(cd "$(dirname "$0")/../.." && pwd)
book=""
copies=1
runs=3
while [ $# -gt 0 ]; do
  case $1 in
    --book) book=$2; shift 2 ;;
    --copies) copies=$2; shift 2 ;;
    --small) book="$here/samples/Orders.xlsx"; copies=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "$book" ] || usage
ext=${book##*.}
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orv-window-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Fresh copies and a fresh home for each run: the same settings, an empty journal.
prepare() {
  rm -rf "$scratch/books" "$scratch/home"
  mkdir -p "$scratch/books" "$scratch/home/data"
  for ((c = 1; c <= copies; c++)); do cp "$book" "$scratch/books/book$c.$ext"; done
}
files() { for ((c = 1; c <= copies; c++)); do echo "$scratch/books/book$c.$ext"; done; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now() { date +%s.%N; }

echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $copies x $(basename "$book") ($(du -k "$book" | cut -f1) KiB)"
window=()
cli=()
gaps=()
for ((i = 1; i <= runs; i++)); do
  prepare
  mapfile -t list < <(files)
  line=$(HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
         "$build/bench/window/window_bench" "${list[@]}" 2>/dev/null | grep '^window:')
  echo "  $line"
  window+=("$(sed -E 's/.* in ([0-9.]+) s;.*/\1/' <<< "$line")")
  gaps+=("$(sed -E 's/.*turns ([0-9.]+) ms.*/\1/' <<< "$line")")
  prepare
  start=$(now)
  HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
    "$build/src/orvandel-cli" convert --jobs 1 "${list[@]}" > /dev/null
  end=$(now)
  cli+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
  echo "  cli: ${cli[-1]} s"
done
w=$(printf '%s\n' "${window[@]}" | median)
c=$(printf '%s\n' "${cli[@]}" | median)
g=$(printf '%s\n' "${gaps[@]}" | sort -n | tail -1)
echo "median: window $w s, orvandel-cli convert --jobs 1 $c s, window/cli $(awk -v w="$w" -v c="$c" 'BEGIN { printf "%.2f", w / c }'); longest gap $g ms"
