#!/usr/bin/env bash
# Builds Orvandel (installing the Debian packages it needs first) and starts the window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
exec "${BUILD:-build}/src/orvandel"
