#!/usr/bin/env bash
# Installs what is missing, builds, checks the Debian package (unpacked into a private
# folder; installed on this machine as well only under CI), runs every test among private
# services (an X server and a D-Bus session bus), and under CI runs each fuzz target on
# its seed corpus. Arguments go to ctest (-R PATTERN runs only the tests it matches).
#
#   TELVORIN_PACKAGE_CHECK=0   skips the package check
#   TELVORIN_FUZZ_SEEDS=1      runs the fuzz targets on their seeds outside CI too (a clang
#                              sanitizer build of its own, build-asan); =0 skips them in CI
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
build=${TELVORIN_BUILD_DIR:-$top/build}
[ "${TELVORIN_PACKAGE_CHECK:-1}" = 0 ] || "$top/tools/check-package.sh"

cd "$build"
"$top/tools/with-test-services.sh" \
    ctest -j "${TELVORIN_JOBS:-2}" --output-on-failure --timeout 600 "$@"
# Running each fuzz target on its seeds keeps them from going stale as the code they test
# changes.
fuzz_default=0
[ -z "${CI:-}" ] || fuzz_default=1
[ "${TELVORIN_FUZZ_SEEDS:-$fuzz_default}" = 0 ] || "$top/tools/fuzz.sh" 0
