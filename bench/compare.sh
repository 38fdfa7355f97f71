#!/usr/bin/env bash
# Runs the whole date-format job side by side: with the openpyxl script a user would write
# (openpyxl_job.py), with orvandel-cli convert, and as the floor any rewriting tool stands on
# (every entry inflated with `unzip -p`, deflated again with `zip -6`, one after another). Prints
# each one's wall time, peak memory (from /usr/bin/time -v) and output size, and the ratios.
#
# Usage: bench/compare.sh BUILD_DIR [--rows N | --book FILE] [--copies K] [--jobs N]
#                         [--reuse-openpyxl] [--workdir DIR]
#   BUILD_DIR         the CMake build folder holding src/orvandel-cli
#   --rows N          the generated workbook of N rows (default 100000)
#   --book FILE       this workbook instead of a generated one
#   --copies K        convert K copies of the workbook in one run (default 1): one orvandel-cli
#                     convert over all of them, one openpyxl process over all of them
#   --jobs N          passed to orvandel-cli convert (default: its own, the number of cores)
#   --reuse-openpyxl  take openpyxl's figures from an earlier run on the same workbook and
#                     copies, when there is one (the million-row run takes many minutes)
#   --workdir DIR     where the workbooks and copies go (default: a folder under $TMPDIR or
#                     /tmp); generated workbooks are kept there and reused by later runs
# Needs /usr/bin/time (Debian package "time"), zip and unzip, and /usr/bin/python3 with
# python3-openpyxl. The machine's load is printed too: other work makes every figure worse.
set -euo pipefail

usage() { sed -n '7,21p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

[ $# -ge 1 ] || usage
build=$1; shift
rows=100000
book=""
copies=1
jobs=()
reuse=0
workdir="${TMPDIR:-/tmp}/orvandel-bench"
while [ $# -gt 0 ]; do
  case $1 in
    --rows) rows=$2; shift 2 ;;
    --book) book=$2; shift 2 ;;
    --copies) copies=$2; shift 2 ;;
    --jobs) jobs=(--jobs "$2"); shift 2 ;;
    --reuse-openpyxl) reuse=1; shift ;;
    --workdir) workdir=$2; shift 2 ;;
    *) usage ;;
  esac
done

here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
timer=/usr/bin/time
[ -x "$timer" ] || { echo "compare.sh: $timer is missing (Debian package 'time')" >&2; exit 1; }
command -v zip > /dev/null && command -v unzip > /dev/null \
  || { echo "compare.sh: zip and unzip are needed (Debian packages 'zip', 'unzip')" >&2; exit 1; }
"$py" -c 'import openpyxl' 2>/dev/null \
  || { echo "compare.sh: $py cannot import openpyxl (Debian package python3-openpyxl)" >&2; exit 1; }

mkdir -p "$workdir"
if [ -n "$book" ]; then
  source_book=$book
  label=$(basename "$book" .xlsx)
else
  source_book="$workdir/bench-$rows.xlsx"
  label="bench-$rows"
  if [ ! -s "$source_book" ]; then
    echo "Generating $source_book ($rows rows)..."
    "$py" "$here/generate_workbook.py" "$source_book.part" --rows "$rows"
    mv "$source_book.part" "$source_book"
  fi
fi
in_bytes=$(stat -c %s "$source_book")
echo "Workbook:  $source_book ($in_bytes bytes) x $copies"

# Fresh copies of the workbook in folder $1; prints their paths, one a line.
copies_in() {
  rm -rf "$1"
  mkdir -p "$1"
  for ((i = 1; i <= copies; i++)); do
    cp "$source_book" "$1/$i.xlsx"
    echo "$1/$i.xlsx"
  done
}

# Prints "SECONDS KIB" from a /usr/bin/time -v report.
measures() {
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { k = $2 }
    END { printf "%.2f %d\n", s, k }' "$1"
}

# The bytes of the files listed in $1 together.
bytes_of() { xargs stat -c %s < "$1" | awk '{ t += $1 } END { print t }'; }

load() { cut -d' ' -f1-3 /proc/loadavg; }

# openpyxl side.
py_key="$workdir/openpyxl-$label-x$copies"
if [ "$reuse" -eq 1 ] && [ -s "$py_key.time" ] && [ -s "$py_key.bytes" ] \
    && [ "$py_key.time" -nt "$source_book" ]; then
  echo "openpyxl:  figures of an earlier run ($py_key.time)"
else
  copies_in "$workdir/openpyxl" > "$workdir/openpyxl.list"
  py_load=$(load)
  xargs -a "$workdir/openpyxl.list" -d '\n' "$timer" -v -o "$py_key.time" \
    "$py" "$here/openpyxl_job.py" > "$py_key.out"
  bytes_of "$workdir/openpyxl.list" > "$py_key.bytes"
  echo "$py_load" > "$py_key.load"
fi
read -r py_s py_k < <(measures "$py_key.time")
py_b=$(cat "$py_key.bytes")
echo "openpyxl:  ${py_s} s, peak ${py_k} KiB, output ${py_b} bytes   (load before: $(cat "$py_key.load" 2>/dev/null); $(tail -n 1 "$py_key.out" 2>/dev/null))"

# The floor: inflate every entry, deflate it all again at zip's level 6.
copies_in "$workdir/floor" > "$workdir/floor.list"
floor_load=$(load)
"$timer" -v -o "$workdir/floor.time" bash -c '
  while read -r f; do unzip -p "$f" | zip -q -6 "$f.zip" -; done < "$1"' _ "$workdir/floor.list"
sed 's/$/.zip/' "$workdir/floor.list" > "$workdir/floor-out.list"
read -r fl_s fl_k < <(measures "$workdir/floor.time")
fl_b=$(bytes_of "$workdir/floor-out.list")
echo "floor:     ${fl_s} s, peak ${fl_k} KiB, output ${fl_b} bytes   (load before: $floor_load; unzip -p | zip -6, one process at a time)"

# Our side.
cli=$build/src/orvandel-cli
if [ ! -x "$cli" ]; then
  echo "orvandel:  skipped, $cli is not built"
  exit 0
fi
copies_in "$workdir/orvandel" > "$workdir/orvandel.list"
our_load=$(load)
if ! xargs -a "$workdir/orvandel.list" -d '\n' "$timer" -v -o "$workdir/orvandel.time" \
    "$cli" convert --no-skip-first-row --format dd-mm-yyyy "${jobs[@]}" \
    > "$workdir/orvandel.out" 2> "$workdir/orvandel.err"; then
  echo "orvandel:  '$cli convert' failed:"
  sed 's/^/  /' "$workdir/orvandel.err" "$workdir/orvandel.out" | grep -v $'\tok\t' | head -n 5
  exit 1
fi
read -r our_s our_k < <(measures "$workdir/orvandel.time")
our_b=$(bytes_of "$workdir/orvandel.list")
cells=$(awk -F'\t' '$2 == "ok" { t += $3 } END { print t }' "$workdir/orvandel.out")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
echo "orvandel:  ${our_s} s, peak ${our_k} KiB, output ${our_b} bytes   (load before: $our_load; build type: ${build_type:-project default}; ${cells} date cells)"
# Every result must still be a readable package; a fast wrong answer is no answer.
"$py" - "$workdir/openpyxl.list" "$workdir/orvandel.list" <<'PY'
import sys, zipfile
for listing in sys.argv[1:]:
    try:
        paths = open(listing).read().split("\n")
    except FileNotFoundError:
        continue  # openpyxl's figures were reused
    for path in filter(None, paths):
        bad = zipfile.ZipFile(path).testzip()
        if bad:
            sys.exit("compare.sh: %s has a damaged entry %s" % (path, bad))
PY

awk -v ps="$py_s" -v pk="$py_k" -v os="$our_s" -v ok="$our_k" -v fs="$fl_s" \
    -v ib="$in_bytes" -v n="$copies" -v ob="$our_b" -v fb="$fl_b" 'BEGIN {
  if (os <= 0) os = 0.01
  printf "speed:     %.1fx faster than openpyxl, %.2fx the time of the floor\n", ps / os, os / fs
  printf "memory:    %.3f of openpyxl peak\n", ok / pk
  printf "size:      %+.2f %% against the input, %+.2f %% against the floor\n", 100 * (ob / (ib * n) - 1), 100 * (ob / fb - 1)
  printf "compare seconds_openpyxl=%s seconds_orvandel=%s seconds_floor=%s kib_openpyxl=%s kib_orvandel=%s bytes_input=%d bytes_orvandel=%d bytes_floor=%d speedup=%.2f memory_ratio=%.4f\n", ps, os, fs, pk, ok, ib * n, ob, fb, ps / os, ok / pk
}'
