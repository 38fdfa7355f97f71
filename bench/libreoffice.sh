#!/usr/bin/env bash
# The LibreOffice host, whole process: orvandel-cli convert on a legacy .xls made by LibreOffice
# from the generated benchmark workbook, timed against LibreOffice's own load and save of the
# same file (soffice --convert-to xls, also a whole process with its own office start). Prints
# each run's wall time, the best and median of them, and the cells changed.
#
# Usage: bench/libreoffice.sh BUILD_DIR [--rows N] [--runs K] [--format xls|ods] [--workdir DIR]
#   BUILD_DIR     the CMake build folder holding src/orvandel-cli
#   --rows N      rows of the generated workbook's data sheet (default 10000)
#   --runs K      timed runs of each side (default 3)
#   --format F    the LibreOffice file to make from it: xls (default) or ods
#   --workdir DIR where the workbooks go (default: a folder under $TMPDIR or /tmp); the made
#                 file is kept there and reused by later runs
# Needs soffice (Debian libreoffice-calc-nogui) and a build with the LibreOffice host
# (libreoffice-dev). The machine's load is printed too: other work makes every figure worse.
set -euo pipefail

usage() { sed -n '7,14p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

[ $# -ge 1 ] || usage
build=$1; shift
rows=10000
runs=3
format=xls
workdir="${TMPDIR:-/tmp}/orvandel-bench"
while [ $# -gt 0 ]; do
  case $1 in
    --rows) rows=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --format) format=$2; shift 2 ;;
    --workdir) workdir=$2; shift 2 ;;
    *) usage ;;
  esac
done
case $format in xls) filter="xls:MS Excel 97" ;; ods) filter="ods:calc8" ;; *) usage ;; esac
command -v soffice > /dev/null || { echo "libreoffice.sh: soffice is missing" >&2; exit 1; }
cli="$build/src/orvandel-cli"
[ -x "$cli" ] || { echo "libreoffice.sh: $cli is missing" >&2; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$workdir"
scratch=$(mktemp -d "$workdir/lo-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# LibreOffice's side runs in a private profile, made once before the timing starts.
profile="file://$scratch/profile"
office() { soffice -env:UserInstallation="$profile" --headless "$@" > /dev/null 2>&1; }

xlsx="$workdir/bench-$rows.xlsx"
book="$workdir/bench-$rows.$format"
[ -f "$xlsx" ] || /usr/bin/python3 "$here/generate_workbook.py" "$xlsx" --rows "$rows"
if [ ! -f "$book" ]; then
  office --convert-to "$filter" --outdir "$scratch/made" "$xlsx"
  [ -f "$scratch/made/bench-$rows.$format" ] \
    || { echo "libreoffice.sh: LibreOffice made no .$format of $xlsx" >&2; exit 1; }
  mv "$scratch/made/bench-$rows.$format" "$book"
fi
office --terminate_after_init

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; $(du -k "$book" | cut -f1) KiB $format, $rows rows"

own=()
for ((i = 1; i <= runs; i++)); do
  rm -rf "$scratch/saved"
  start=$(now)
  office --convert-to "$filter" --outdir "$scratch/saved" "$book"
  end=$(now)
  [ -f "$scratch/saved/$(basename "$book")" ] \
    || { echo "libreoffice.sh: LibreOffice did not save $book" >&2; exit 1; }
  own+=("$(seconds "$start" "$end")")
done

ours=()
mkdir -p "$scratch/config" "$scratch/run"
for ((i = 1; i <= runs; i++)); do
  copy="$scratch/copy.$format"
  cp "$book" "$copy"
  start=$(now)
  line=$(XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run" "$cli" convert \
           --format yyyy-mm-dd --scope workbook --no-skip-first-row "$copy")
  end=$(now)
  case $line in *$'\tok\t'*) ;; *) echo "libreoffice.sh: $line" >&2; exit 1 ;; esac
  ours+=("$(seconds "$start" "$end")")
done

# The converted copy opens in LibreOffice and shows the new code (its first sheet as CSV).
office --convert-to csv --outdir "$scratch/check" "$copy"
shown=$(sed -n 2p "$scratch/check/copy.csv" | cut -d, -f1)
[[ $shown =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] \
  || { echo "libreoffice.sh: LibreOffice shows '$shown' in the converted Data!A2" >&2; exit 1; }

printf 'LibreOffice load+save: %s s (runs: %s)\n' \
  "$(printf '%s\n' "${own[@]}" | median)" "${own[*]}"
printf 'orvandel-cli convert:  %s s (runs: %s), %s cells changed\n' \
  "$(printf '%s\n' "${ours[@]}" | median)" "${ours[*]}" "${line##*$'\t'}"
