#!/usr/bin/env bash
# Builds the fuzz targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer, in
# build-asan) and runs each, one after the other, for SECONDS (default 60). Fails when
# any of them finds a crash, a leak, a failed check or an input that takes over 10 s.
# SECONDS 0 runs each on its seed corpus only (tools/run-tests.sh does this).
#
#   tools/fuzz.sh [SECONDS] [TARGET...]      e.g. tools/fuzz.sh 300 mochad_decoder
#
# What a target finds lands in build-asan/fuzz/findings/ (run the target on that file to
# see it again); the inputs it learnt from are kept in build-asan/fuzz/corpus/TARGET and
# carried on with next time. The seeds are fuzz/corpus/TARGET.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
case $seconds in
'' | *[!0-9]*) echo "usage: $0 [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac
build=$top/build-asan
cd "$top"
[ -f "$build/build.ninja" ] || cmake --preset asan >/dev/null
cmake --build "$build" -j "${TELVORIN_JOBS:-2}" --target telvorin_fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$top"/fuzz/*_fuzz.cpp; do
        name=$(basename "$source" _fuzz.cpp)
        targets+=("$name")
    done
fi

failed=()
for name in "${targets[@]}"; do
    fuzzer=$build/fuzz/${name}_fuzz
    seeds=$top/fuzz/corpus/$name
    [ -x "$fuzzer" ] || { echo "fuzz: no target $name" >&2; exit 2; }
    if [ "$seconds" -eq 0 ]; then
        "$fuzzer" -runs=0 "$seeds" >"$build/fuzz/$name.log" 2>&1 || {
            cat "$build/fuzz/$name.log" >&2
            failed+=("$name")
        }
        continue
    fi
    corpus=$build/fuzz/corpus/$name
    findings=$build/fuzz/findings
    mkdir -p "$corpus" "$findings"
    echo "fuzz: $name for $seconds s"
    # New inputs go to the first folder, never to the seeds.
    if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" "$corpus" "$seeds" 2>"$build/fuzz/$name.log"; then
        tail -n 60 "$build/fuzz/$name.log" >&2
        failed+=("$name")
    fi
    awk -v name="$name" '/^stat::/ { stat[$1] = $2 }
        END { printf "fuzz: %s: %d runs (%d/s), %d new inputs, peak %d MB\n", name,
              stat["stat::number_of_executed_units:"], stat["stat::average_exec_per_sec:"],
              stat["stat::new_units_added:"], stat["stat::peak_rss_mb:"] }' "$build/fuzz/$name.log"
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]} (see $build/fuzz/)" >&2
    exit 1
fi
echo "fuzz: ${#targets[@]} targets, nothing found"
