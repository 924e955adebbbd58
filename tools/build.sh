#!/usr/bin/env bash
# Configures (once) and builds the tree into build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TELVORIN_BUILD_DIR:-$top/build}
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja
cmake --build "$build" -j "${TELVORIN_JOBS:-2}"
