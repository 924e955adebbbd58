#!/usr/bin/env bash
# Configures (once) and builds the tree into build/. Under CI (CI set) warnings are errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TELVORIN_BUILD_DIR:-$top/build}
werror=OFF
[ -z "${CI:-}" ] || werror=ON
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DTELVORIN_WERROR=$werror
cmake --build "$build" -j "${TELVORIN_JOBS:-2}"
