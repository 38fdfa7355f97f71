#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout a user gets: the program with
# its companions in one folder, links on the PATH that start it from there, the desktop entry and
# the icon. Then starts the installed programs through the links.
# usage: installed_layout_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log" >&2; fail "cmake --install failed"; }

program="$prefix/lib/orvandel"
for f in orvandel orvandel-cli HAND-M.CUR; do
  [ -f "$program/$f" ] || fail "$program/$f is not installed"
done
[ -x "$program/orvandel" ] || fail "the program is not executable"
ls "$program"/Splash/*.png >/dev/null 2>&1 || fail "no splash picture in Splash/"
samples=$(ls "$program"/Samples/*.xlsx 2>/dev/null | wc -l)
(( samples >= 5 )) || fail "only $samples sample workbooks in Samples/"
for link in orvandel orvandel-cli; do
  [ -L "$prefix/bin/$link" ] || fail "bin/$link is not a link"
  [ "$(readlink -f "$prefix/bin/$link")" = "$(readlink -f "$program/$link")" ] ||
    fail "bin/$link does not lead to the program folder"
done
[ "$(readlink "$prefix/bin/orvandel")" = "../lib/orvandel/orvandel" ] || fail "the link is not relative"

desktop="$prefix/share/applications/orvandel.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx 'Exec=orvandel' "$desktop" || fail "the desktop entry does not start orvandel"
grep -qx 'Icon=orvandel' "$desktop" || fail "the desktop entry names another icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
icon="$prefix/share/icons/hicolor/256x256/apps/orvandel.png"
[ -f "$icon" ] || fail "no icon"
file "$icon" | grep -q '256 x 256' || fail "the icon is not 256 x 256: $(file "$icon")"

# The companion tool through its link lists the installed samples.
listed=$("$prefix/bin/orvandel-cli" list "$program/Samples" | wc -l)
(( listed == samples )) || fail "orvandel-cli list shows $listed of $samples samples"

# The window through its link: it must come up and stay up (offscreen, fresh settings) until it
# is told to end.
home="$prefix/home"
mkdir -p "$home"
set +e
HOME="$home" QT_QPA_PLATFORM=offscreen timeout -s TERM 3 "$prefix/bin/orvandel" 2>"$prefix/err.log"
rc=$?
set -e
(( rc == 124 )) || { cat "$prefix/err.log" >&2; fail "the installed window ended by itself with $rc"; }
echo "installed layout OK ($samples samples)"
