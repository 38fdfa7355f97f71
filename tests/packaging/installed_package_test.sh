#!/usr/bin/env bash
# The Debian package as a user meets it: installed with apt (without recommended packages, so
# Depends alone must do) into a Debian 12 root, where an ordinary user lists, converts and
# checks the samples with orvandel-cli and starts the window offscreen. The installed files
# stay exactly as the package put them (checksums before and after).
# usage: installed_package_test.sh BUILD_DIR   (exit 77: skipped, with the reason)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=debian_root.sh
source "$here/debian_root.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

reason=$(debian_base_root) || skip "$reason"
work=$(mktemp -d /var/tmp/orvandel-package-test.XXXXXX)
trap 'debian_work_root_remove "$work"' EXIT
# A test stopped from outside still unmounts its root.
trap 'exit 1' TERM INT HUP
debian_work_root "$work" || skip "cannot set up a root of its own in $work"
root=$work/root

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
cp "$work"/out/orvandel_*.deb "$root/tmp/orvandel.deb"
install() {
  flock "$debian_cache/archives/.lock" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    "$chroot_program" "$root" apt-get install -y -q --no-install-recommends /tmp/orvandel.deb
}
if ! install >"$work/apt.log" 2>&1; then
  # The kept root's package lists may be older than the mirror.
  in_root "$root" apt-get update -qq >>"$work/apt.log" 2>&1 || true
  if ! install >>"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    if grep -qE "Temporary failure resolving|Could not resolve|Failed to fetch|Unable to connect" "$work/apt.log"; then
      skip "the Debian mirror cannot be reached for the package's dependencies"
    fi
    fail "apt could not install the package"
  fi
fi
in_root "$root" dpkg-query -W -f='${Status}' orvandel | grep -q "install ok installed" ||
  fail "the package is not installed"

# Every file and folder of the package: kind, mode, owner and content.
installed_state() {
  in_root "$root" sh -c 'dpkg -L orvandel | sort | while read -r f; do
      stat -c "%n %F %a %U:%G" "$f"
      [ -f "$f" ] && [ ! -L "$f" ] && sha256sum "$f"
    done'
}
before=$(installed_state)

in_root "$root" useradd --create-home --shell /bin/bash ada
as_user() {
  env -i HOME=/home/ada USER=ada LOGNAME=ada PATH=/usr/bin:/bin LANG=C.UTF-8 \
    "$chroot_program" --userspec=ada:ada "$root" sh -c "cd && $1"
}
samples=/usr/lib/orvandel/Samples
count=$(in_root "$root" sh -c "ls $samples/*.xlsx | wc -l")
(( count >= 5 )) || fail "only $count samples are installed"

[ "$(as_user 'orvandel-cli --version')" = "orvandel-cli $(dpkg-deb -f "$root/tmp/orvandel.deb" Version)" ] ||
  fail "orvandel-cli --version: $(as_user 'orvandel-cli --version' 2>&1)"
listed=$(as_user "orvandel-cli list $samples")
[ "$(echo "$listed" | wc -l)" -eq "$count" ] || fail "list shows: $listed"

# The installed samples are not the user's to change: every file fails, and says so.
set +e
out=$(as_user "orvandel-cli convert $samples" 2>&1)
rc=$?
set -e
echo "$out"
(( rc == 1 )) || fail "convert of the installed samples exited $rc: $out"
[ "$(echo "$out" | grep -c $'\terror\t')" -eq "$count" ] || fail "not every installed sample failed: $out"

# The user's own copy converts, every file ok, and only dates change, to dd-mm-yyyy.
as_user "cp -r $samples ~/samples"
original=$(as_user "orvandel-cli show ~/samples")
out=$(as_user "orvandel-cli convert ~/samples") || fail "convert of the copies failed: $out"
echo "$out"
[ "$(echo "$out" | grep -c $'\tok\t')" -eq "$count" ] || fail "not every copy converted: $out"
cells=$(echo "$out" | awk -F'\t' '{n += $3} END {print n}')
(( cells > 0 )) || fail "no date cell changed: $out"
converted=$(as_user "orvandel-cli show ~/samples")
[ "$(echo "$original" | wc -l)" -eq "$(echo "$converted" | wc -l)" ] || fail "cells came or went"
changed=$(diff <(echo "$original") <(echo "$converted") | grep '^>' | cut -c3- || true)
[ -n "$changed" ] || fail "show sees no change after converting $cells cells"
wrong=$(echo "$changed" | awk -F'\t' '$4 !~ /^[0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]$/ || $5 != "yes"')
[ -z "$wrong" ] || fail "cells changed to other than a dd-mm-yyyy date: $wrong"

# The window comes up for the user and stays up until it is told to end.
set +e
as_user "QT_QPA_PLATFORM=offscreen timeout -s TERM 8 orvandel" >"$work/window.log" 2>&1
rc=$?
set -e
cat "$work/window.log"
(( rc == 124 )) || fail "the window ended by itself with $rc"

[ "$(installed_state)" = "$before" ] || fail "the installed files changed"
in_root "$root" dpkg --verify orvandel || fail "dpkg --verify finds changed files"
echo "installed package OK: $count samples, $cells date cells converted by user ada"
