#!/usr/bin/env bash
# Installs what the build needs, then configures and builds into BUILD (default: build).
# With CI=true compiler warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
flags=()
[ "${CI:-}" = true ] && flags+=(-DORV_WERROR=ON)
scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja "${flags[@]}" ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
