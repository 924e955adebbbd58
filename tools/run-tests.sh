#!/usr/bin/env bash
# Installs what is missing, builds, checks the Debian package (built, installed and tried
# on this machine), runs every test among private services (an X server and a D-Bus
# session bus), then runs each fuzz target on its seed corpus. Arguments go to ctest
# (-R PATTERN runs only the tests it matches).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
build=${TELVORIN_BUILD_DIR:-$top/build}
# TELVORIN_PACKAGE_CHECK=0 skips the package check (it installs system-wide, so
# parallel runs on one machine must not all do it).
[ "${TELVORIN_PACKAGE_CHECK:-1}" = 0 ] || "$top/tools/check-package.sh"

cd "$build"
"$top/tools/with-test-services.sh" \
    ctest -j "${TELVORIN_JOBS:-2}" --output-on-failure --timeout 600 "$@"
# The fuzz targets build with clang only, in the sanitizer build; running each on its
# seeds keeps them from going stale as the code they test changes.
# TELVORIN_FUZZ_SEEDS=0 skips this, for quick rounds on one test.
[ "${TELVORIN_FUZZ_SEEDS:-1}" = 0 ] || "$top/tools/fuzz.sh" 0
