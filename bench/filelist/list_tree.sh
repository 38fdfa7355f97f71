#!/usr/bin/env bash
# Walks a generated tree of 10,000 folders and 100,000 files with `orvandel-cli list` (the same
# routine as "Add All Excel Files In Folder"), side by side with a Python os.walk + fnmatch
# script doing the same listing and with find(1) as the floor; prints each one's wall time,
# peak memory and line count.
# usage: bench/filelist/list_tree.sh [BUILD] [--folders N] [--files-per-folder M]
set -euo pipefail
build=${1:-build}
shift || true
folders=10000
per=10
while (($#)); do
  case $1 in
    --folders) folders=$2; shift 2 ;;
    --files-per-folder) per=$2; shift 2 ;;
    *) echo "list_tree.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
cli="$build/src/orvandel-cli"
[ -x "$cli" ] || { echo "list_tree.sh: $cli is not built" >&2; exit 2; }
timer=/usr/bin/time
[ -x "$timer" ] || { echo "list_tree.sh: $timer is missing (Debian package 'time')" >&2; exit 2; }

root="${TMPDIR:-/tmp}/orvandel-list-bench-$folders-$per"
if [ ! -f "$root/.complete" ]; then
  rm -rf "$root"
  # 100 folders of 100 folders (or as many as asked), each holding workbooks, other files and
  # a "~" owner file, so the filter and the "~" rule have work to do.
  /usr/bin/python3 - "$root" "$folders" "$per" <<'PY'
import os, sys
root, folders, per = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
top = max(1, int(folders ** 0.5))
made = 0
for i in range(top):
    for j in range(folders // top):
        d = os.path.join(root, f"dept{i:03d}", f"year{j:03d}")
        os.makedirs(d, exist_ok=True)
        for k in range(per):
            ext = ("xlsx", "xlsm", "csv", "txt", "XLS")[k % 5]
            name = f"~$report{k}.xlsx" if k == per - 1 else f"report{k}.{ext}"
            open(os.path.join(d, name), "w").close()
        made += 1
open(os.path.join(root, ".complete"), "w").close()
print(f"made {made} folders under {top} groups")
PY
fi

run() {  # label, command...
  local label=$1; shift
  local report; report=$(mktemp)
  "$timer" -v "$@" >"$report.out" 2>"$report"
  local secs kib lines
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,a,":"); s=0; for(i=1;i<=n;i++) s=s*60+a[i]; print s}' "$report")
  kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$report")
  lines=$(wc -l <"$report.out")
  printf '%-10s %8.2f s %8.1f MB %8d paths\n' "$label" "$secs" "$(awk -v k="$kib" 'BEGIN {print k / 1024}')" "$lines"
  rm -f "$report" "$report.out"
}

echo "tree: $root ($(find "$root" -type d | wc -l) folders, $(find "$root" -type f | wc -l) files)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$cli" list "$root" >/dev/null  # warm the directory cache for every contestant alike
run orvandel "$cli" list "$root"
run python /usr/bin/python3 -c '
import fnmatch, os, sys
for d, subs, files in os.walk(sys.argv[1]):
    subs[:] = [s for s in subs if not s.startswith(".")]
    for f in files:
        if fnmatch.fnmatch(f.lower(), "*.xl*") and not f.startswith("~"):
            print(os.path.join(d, f))
' "$root"
run find find "$root" -type f -iname '*.xl*' ! -name '~*'
