#!/usr/bin/env bash
# Builds Orvandel (installing the Debian packages it needs first) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
cd "${BUILD:-build}"
ctest --output-on-failure -j "${JOBS:-$(nproc)}"
