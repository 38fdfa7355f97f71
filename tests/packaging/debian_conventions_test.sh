#!/usr/bin/env bash
# The Debian package as a Debian maintainer checks it: built with CPack as `make package` does,
# then lintian (no error, no warning), the AppStream metadata (appstreamcli), the desktop entry,
# the manual pages (man's own warnings), and the dependencies: exactly what dpkg-shlibdeps finds
# for the programs, with LibreOffice itself only suggested.
# usage: debian_conventions_test.sh BUILD_DIR   (exit 77: skipped)
set -euo pipefail
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli man; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/orvandel_*.deb)
dpkg-deb -x "$deb" "$work/root"
field() { dpkg-deb -f "$deb" "$1"; }

# lintian: informational tags may stay, errors and warnings may not.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -E '^[EW]: ' "$work/lintian.log"; then fail "lintian reports errors or warnings"; fi

metainfo=$(ls "$work"/root/usr/share/metainfo/*.metainfo.xml) || fail "no AppStream metadata"
# The screenshots' and home page's addresses are not fetched: the test runs without the web.
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q '<launchable type="desktop-id">orvandel.desktop</launchable>' "$metainfo" ||
  fail "the metadata does not name the desktop entry"
for shot in $(sed -n 's|.*<image>.*/docs/\([^<]*\)</image>.*|\1|p' "$metainfo"); do
  [ -f "$(dirname "$0")/../../docs/$shot" ] || fail "screenshot $shot is not in docs/"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/orvandel.desktop"
fi

for page in orvandel orvandel-cli; do
  gz="$work/root/usr/share/man/man1/$page.1.gz"
  [ -f "$gz" ] || fail "no manual page $page(1)"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page(1): $warnings"
  zcat "$gz" | grep -q "^\.SH NAME" || fail "$page(1) has no NAME section"
done
[ -f "$work/root/usr/share/bash-completion/completions/orvandel-cli" ] || fail "no bash completion"

# Depends: dpkg-shlibdeps' answer for the two programs, nothing added by hand.
mkdir -p "$work/shlibs/debian"
touch "$work/shlibs/debian/control"
want=$(cd "$work/shlibs" && dpkg-shlibdeps -O \
  -e"$work/root/usr/lib/orvandel/orvandel" -e"$work/root/usr/lib/orvandel/orvandel-cli" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ "$(field Depends)" = "$want" ] || fail "Depends is '$(field Depends)', dpkg-shlibdeps says '$want'"
case "$(field Depends)" in *libreoffice-calc*) fail "LibreOffice Calc is a hard dependency" ;; esac
[[ "$(field Suggests)" == *libreoffice-calc-nogui* ]] || fail "LibreOffice Calc is not suggested"
[ "$(field Version)" = "$("$work/root/usr/lib/orvandel/orvandel-cli" --version | cut -d' ' -f2)" ] ||
  fail "orvandel-cli --version is not the package's version"
zcat "$work/root/usr/share/doc/orvandel/changelog.gz" | head -1 | grep -q "^orvandel ($(field Version))" ||
  fail "the changelog's latest entry is not version $(field Version)"
echo "Debian conventions OK"
