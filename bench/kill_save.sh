#!/usr/bin/env bash
# A save killed at random moments (kill -9) leaves either the original or the complete new
# workbook, and no temporary file once the next save in that folder has run; `undo` then gives
# back the original whichever it is.
# Usage: bench/kill_save.sh [BUILD_DIR] [--trials N] [--rows N] [--seed S] [--workdir DIR]
#                           [--from PERCENT]
# --from: kill only from that share of a whole run on (70 aims at the save, which comes last).
set -euo pipefail
build=build
trials=100
rows=100000
seed=11
from=0
workdir="${TMPDIR:-/tmp}/orvandel-kill-save"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build=$1; shift; fi
while [ $# -gt 0 ]; do
  case $1 in
    --trials) trials=$2; shift 2 ;;
    --rows) rows=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --workdir) workdir=$2; shift 2 ;;
    --from) from=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
cli=$(cd "$build" && pwd)/src/orvandel-cli
mkdir -p "$workdir/config" "$workdir/run" "$workdir/folder"
original="$workdir/original-$rows.xlsx"
[ -f "$original" ] || /usr/bin/python3 "$here/generate_workbook.py" "$original" --rows "$rows"
export XDG_CONFIG_HOME="$workdir/config" XDG_RUNTIME_DIR="$workdir/run" XDG_DATA_HOME="$workdir/data"
convert=("$cli" convert --format yyyy-mm-dd --scope workbook --no-skip-first-row --jobs 1
         --locale en_US)
digest() { "$cli" show --locale en_US "$1" | sed "s|^$1||" | sha256sum | cut -d' ' -f1; }

# The complete result, and how long a whole run takes.
reference="$workdir/reference.xlsx"
cp "$original" "$reference"
start=$(date +%s%N)
"${convert[@]}" "$reference" > /dev/null
end=$(date +%s%N)
run_ms=$(( (end - start) / 1000000 ))
want=$(digest "$reference")
before=$(digest "$original")
low=$((run_ms * from / 100))
high=$((run_ms * 11 / 10))
echo "one whole run: ${run_ms} ms; killing $trials runs at random moments in $low..$high ms"

RANDOM=$seed
book="$workdir/folder/book.xlsx"
intact=0 complete=0 broken=0 with_leftovers=0 leftover_files=0 not_undone=0
for ((i = 1; i <= trials; i++)); do
  cp "$original" "$book"
  rm -rf "$workdir/data"
  delay_ms=$(( low + (RANDOM * 32768 + RANDOM) % (high - low + 1) ))
  "${convert[@]}" "$book" > /dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -9 "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  if cmp -s "$book" "$original"; then
    intact=$((intact + 1)); state=original
  elif [ "$(digest "$book")" = "$want" ]; then
    complete=$((complete + 1)); state=complete
  else
    broken=$((broken + 1)); state=BROKEN
  fi
  extra=$(find "$workdir/folder" -mindepth 1 ! -name book.xlsx | wc -l)
  if [ "$extra" -gt 0 ]; then
    with_leftovers=$((with_leftovers + 1)); leftover_files=$((leftover_files + extra))
  fi
  "$cli" undo > /dev/null 2>&1 || true
  if cmp -s "$book" "$original"; then undo=original; else undo=NOT-ORIGINAL; not_undone=$((not_undone + 1)); fi
  echo "trial $i: killed at ${delay_ms} ms: $state, $extra other files; after undo: $undo"
done
# The next save in the folder removes what killed saves left.
cp "$original" "$book"
"${convert[@]}" "$book" > /dev/null
after=$(find "$workdir/folder" -mindepth 1 ! -name book.xlsx | wc -l)
[ "$before" != "$want" ] || echo "warning: the conversion changed nothing" >&2
echo "trials $trials: original intact $intact, new complete $complete, broken $broken;" \
     "leftovers after $with_leftovers kills ($leftover_files files); after the next save: $after;" \
     "not the original after undo: $not_undone"
[ "$broken" -eq 0 ] && [ "$after" -eq 0 ] && [ "$not_undone" -eq 0 ]
