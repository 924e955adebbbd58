#!/usr/bin/env bash
# The sanitizer builds (clang, CMakePresets.json) and their tests; any finding fails.
#
#   tools/run-sanitizers.sh                    both, as below
#   tools/run-sanitizers.sh asan [PROGRAM...]  AddressSanitizer with UndefinedBehaviorSanitizer
#                                              in build-asan: every test program and the fuzz
#                                              targets' seeds, or just the test programs named
#   tools/run-sanitizers.sh tsan [PROGRAM...]  ThreadSanitizer in build-tsan: the protocol, the
#                                              server and velmar's connection thread, or the
#                                              test programs named
#
# PROGRAM is a test program's target, e.g. server_process_tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TELVORIN_JOBS:-2}
"$top/tools/setup.sh"
cd "$top"

# Builds `programs` (every target when none) in the preset's folder and runs their tests.
run() {
    local preset=$1 build=$top/build-$1
    shift
    local programs=("$@")
    [ -f "$build/build.ninja" ] || cmake --preset "$preset" >/dev/null
    local tests=()
    if [ ${#programs[@]} -eq 0 ]; then
        cmake --build "$build" -j "$jobs"
    else
        cmake --build "$build" -j "$jobs" --target "${programs[@]}"
        # Each test is labelled with its program.
        tests=(-L "^($(IFS='|'; echo "${programs[*]}"))\$")
    fi
    echo "sanitizers: $preset tests"
    (cd "$build" && "$top/tools/with-test-services.sh" \
        ctest -j "$jobs" --output-on-failure --timeout 900 "${tests[@]}")
}

kind=${1:-both}
[ $# -gt 0 ] && shift
tsan_programs=(protocol_tests server_unit_tests server_process_tests client_connection_tests)
case $kind in
asan) run asan "$@" ;;
tsan)
    [ $# -gt 0 ] || set -- "${tsan_programs[@]}"
    run tsan "$@"
    ;;
both)
    run asan
    run tsan "${tsan_programs[@]}"
    ;;
*) sed -n '2,13p' "$0" >&2; exit 2 ;;
esac
echo "sanitizers: clean"
