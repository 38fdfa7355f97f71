#!/usr/bin/env bash
# What the undo journal costs: `orvandel-cli convert` with the journal on against the same run
# with it off, side by side (alternating, the median of REPEAT runs each), on the generated
# 100,000-row workbook and on 200 small workbooks (copies of the samples); then how long
# `undo` of the 100,000-row run takes against the run itself.
# Usage: bench/undo.sh [BUILD_DIR] [--repeat N] [--rows N] [--workdir DIR]
set -euo pipefail
build=build
repeat=5
rows=100000
workdir="${TMPDIR:-/tmp}/orvandel-bench-undo"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build=$1; shift; fi
while [ $# -gt 0 ]; do
  case $1 in
    --repeat) repeat=$2; shift 2 ;;
    --rows) rows=$2; shift 2 ;;
    --workdir) workdir=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=$(cd "$build" && pwd)/src/orvandel-cli
mkdir -p "$workdir/on" "$workdir/off" "$workdir/run" "$workdir/small"
original="$workdir/original-$rows.xlsx"
[ -f "$original" ] || /usr/bin/python3 "$here/generate_workbook.py" "$original" --rows "$rows"
printf '[Orvandel]\nUndo%%20Journal=True\n' > "$workdir/on/Brennick.ini"
printf '[Orvandel]\nUndo%%20Journal=False\n' > "$workdir/off/Brennick.ini"
export XDG_RUNTIME_DIR="$workdir/run" XDG_DATA_HOME="$workdir/data"
convert=("$cli" convert --format yyyy-mm-dd --scope workbook --no-skip-first-row --locale en_US)

ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { tr ' ' '\n' | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

# One timed convert of the files named by "$@" as they are after `prepare`.
timed() {
  local mode=$1; shift
  local start end
  start=$(ms)
  XDG_CONFIG_HOME="$workdir/$mode" "${convert[@]}" "$@" > /dev/null
  end=$(ms)
  echo $((end - start))
}

small_files() {
  rm -rf "$workdir/small"; mkdir -p "$workdir/small"
  local n=0
  while [ $n -lt 200 ]; do
    for f in "$root"/samples/*.xlsx; do
      [ $n -lt 200 ] || break
      cp "$f" "$workdir/small/$n-$(basename "$f")"; n=$((n + 1))
    done
  done
}

book="$workdir/book.xlsx"
on_big=() off_big=() on_small=() off_small=() undo_big=()
for ((i = 1; i <= repeat; i++)); do
  rm -rf "$workdir/data"
  cp "$original" "$book"; off_big+=("$(timed off "$book")")
  cp "$original" "$book"; on_big+=("$(timed on "$book")")
  start=$(ms)
  XDG_CONFIG_HOME="$workdir/on" "$cli" undo > /dev/null
  undo_big+=($(( $(ms) - start )))
  cmp -s "$book" "$original" || { echo "undo did not give back the original" >&2; exit 1; }
  small_files; off_small+=("$(timed off "$workdir/small")")
  small_files; on_small+=("$(timed on "$workdir/small")")
done
report() {
  local name=$1 off on
  off=$(echo "$2" | median); on=$(echo "$3" | median)
  awk -v n="$name" -v off="$off" -v on="$on" \
    'BEGIN { printf "%s: journal off %d ms, on %d ms: +%.1f %%\n", n, off, on, (on - off) * 100 / off }'
}
echo "load: $(uptime | sed 's/.*load average: //')"
echo "median of $repeat runs each, alternating"
report "$rows-row workbook" "${off_big[*]}" "${on_big[*]}"
report "200 small workbooks" "${off_small[*]}" "${on_small[*]}"
undo=$(echo "${undo_big[*]}" | median); run=$(echo "${on_big[*]}" | median)
echo "undo of the $rows-row run: $undo ms, the run itself $run ms"
du -sh "$workdir/data" 2> /dev/null | sed 's/^/the journal after the last repetition: /' || true
