#!/usr/bin/env bash
# Builds Orvandel (installing the Debian packages it needs first) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
# The tests read and write names beyond ASCII (sheet names, paths); a bare machine has no locale.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *UTF-8* | *utf8*) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
scripts/build.sh
cd "${BUILD:-build}"
ctest --output-on-failure -j "${JOBS:-$(nproc)}"
