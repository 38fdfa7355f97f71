#!/usr/bin/env bash
# Runs the whole date-format job on one large workbook twice, side by side: once with the
# openpyxl script a user would write (openpyxl_job.py) and once with orvandel-cli, and
# prints both wall times, both peak memories (from /usr/bin/time -v) and their ratios.
#
# Usage: bench/compare.sh BUILD_DIR [--rows N] [--workdir DIR]
#   BUILD_DIR  the CMake build folder holding src/orvandel-cli
#   --rows     rows of the generated workbook (default 100000)
#   --workdir  where the workbook and its copies go (default: a folder under $TMPDIR or /tmp);
#              the generated workbook is kept there and reused by later runs
# Needs /usr/bin/time (Debian package "time") and /usr/bin/python3 with python3-openpyxl.
set -euo pipefail

usage() { sed -n '6,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

[ $# -ge 1 ] || usage
build=$1; shift
rows=100000
workdir="${TMPDIR:-/tmp}/orvandel-bench"
while [ $# -gt 0 ]; do
  case $1 in
    --rows) rows=$2; shift 2 ;;
    --workdir) workdir=$2; shift 2 ;;
    *) usage ;;
  esac
done

here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
timer=/usr/bin/time
[ -x "$timer" ] || { echo "compare.sh: $timer is missing (Debian package 'time')" >&2; exit 1; }
"$py" -c 'import openpyxl' 2>/dev/null \
  || { echo "compare.sh: $py cannot import openpyxl (Debian package python3-openpyxl)" >&2; exit 1; }

mkdir -p "$workdir"
source_book="$workdir/bench-$rows.xlsx"
if [ ! -s "$source_book" ]; then
  echo "Generating $source_book ($rows rows)..."
  "$py" "$here/generate_workbook.py" "$source_book.part" --rows "$rows"
  mv "$source_book.part" "$source_book"
fi
echo "Workbook: $source_book ($(du -k "$source_book" | cut -f1) KiB)"

# Prints "SECONDS KIB" from a /usr/bin/time -v report.
measures() {
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { k = $2 }
    END { printf "%.2f %d\n", s, k }' "$1"
}

# openpyxl side.
cp "$source_book" "$workdir/openpyxl.xlsx"
"$timer" -v -o "$workdir/openpyxl.time" "$py" "$here/openpyxl_job.py" "$workdir/openpyxl.xlsx" \
  > "$workdir/openpyxl.out"
read -r py_s py_k < <(measures "$workdir/openpyxl.time")
echo "openpyxl:  ${py_s} s, peak ${py_k} KiB   ($(tail -n 1 "$workdir/openpyxl.out"))"

# Our side.
cli=$build/src/orvandel-cli
if [ ! -x "$cli" ]; then
  echo "orvandel:  skipped, $cli is not built"
  exit 0
fi
cp "$source_book" "$workdir/orvandel.xlsx"
if ! "$timer" -v -o "$workdir/orvandel.time" "$cli" convert --no-skip-first-row --format dd-mm-yyyy \
    "$workdir/orvandel.xlsx" > "$workdir/orvandel.out" 2> "$workdir/orvandel.err"; then
  echo "orvandel:  skipped, '$cli convert' failed (not available yet?):"
  sed 's/^/  /' "$workdir/orvandel.err" | head -n 5
  exit 0
fi
read -r our_s our_k < <(measures "$workdir/orvandel.time")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
echo "orvandel:  ${our_s} s, peak ${our_k} KiB   (build type: ${build_type:-project default}; $(tail -n 1 "$workdir/orvandel.out"))"
# Both results must still be readable packages; a fast wrong answer is no answer.
"$py" - "$workdir/openpyxl.xlsx" "$workdir/orvandel.xlsx" <<'PY'
import sys, zipfile
for path in sys.argv[1:]:
    bad = zipfile.ZipFile(path).testzip()
    if bad:
        sys.exit("compare.sh: %s has a damaged entry %s" % (path, bad))
PY

awk -v ps="$py_s" -v pk="$py_k" -v os="$our_s" -v ok="$our_k" 'BEGIN {
  if (os <= 0) os = 0.01
  printf "speed:     %.1fx faster than openpyxl (aim: at least 20x)\n", ps / os
  printf "memory:    %.3f of openpyxl peak (aim: at most 0.25)\n", ok / pk
  printf "compare seconds_openpyxl=%s seconds_orvandel=%s kib_openpyxl=%s kib_orvandel=%s speedup=%.2f memory_ratio=%.4f\n", ps, os, pk, ok, ps / os, ok / pk
}'
