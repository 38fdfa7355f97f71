#!/usr/bin/env bash
# `make bench`: the engine's micro-benchmarks, then the whole job on the generated 100,000-row
# workbook, through the conversion routines and side by side with the openpyxl script.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
workdir="${TMPDIR:-/tmp}/orvandel-bench"
mkdir -p "$workdir"
workbook="$workdir/bench-100000.xlsx"
[ -f "$workbook" ] || /usr/bin/python3 "$here/generate_workbook.py" "$workbook" --rows 100000

for b in numfmt_bench isdate_bench; do
  echo "== $b"
  "$build/bench/$b"
done
echo "== host_bench (open, read every cell's text, format the date cells, save)"
cp "$workbook" "$workdir/host-bench-copy.xlsx"
"$build/bench/host_bench" "$workdir/host-bench-copy.xlsx"
echo "== conversion_bench"
"$build/bench/conversion_bench" "$workbook"
echo "== compare.sh (openpyxl script against orvandel-cli convert)"
"$here/compare.sh" "$build" --workdir "$workdir"
if command -v soffice > /dev/null; then
  echo "== libreoffice.sh (a 10,000-row .xls through the LibreOffice host against LibreOffice's own load and save)"
  "$here/libreoffice.sh" "$build" --workdir "$workdir"
fi
echo "== progress_bench (the longest gap between a run's progress reports; the callback's cost)"
"$build/bench/progress_bench" "$workbook" --repeat 7
if [ -x "$build/bench/window/window_bench" ]; then
  echo "== window.sh (a run in the window against orvandel-cli convert --jobs 1)"
  "$here/window/window.sh" "$build" --small 400
  "$here/window/window.sh" "$build" --book "$workbook"
fi
