#!/bin/sh
# Runs every libFuzzer target side by side for a given time, then reports per
# target how many inputs it ran and what it found (crashes, leaks, time-outs,
# out-of-memory). Builds the targets first (clang, TAVRA_FUZZ and the
# sanitizers) when the build folder has not been set up yet.
#
#   sh scripts/fuzz.sh [seconds per target, default 900] [build folder, default build/fuzz]
#
# Each target keeps the inputs it found in <build>/fuzz-results/<target>/corpus
# (the seed corpus in tests/fuzz/corpus/<target> is read, never written) and
# writes what it found to <build>/fuzz-results/<target>/findings. The exit
# status is 1 when any target found something.
set -eu

seconds=${1:-900}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build/fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)
targets="parser command plugin_text shiori_text save_file adapter_json engine_reply json regex http_request hoardbox_store"

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRA_FUZZ=ON -DTAVRA_SANITIZE=ON
fi
programs=""
for target in $targets; do
    programs="$programs ${target}_fuzzer"
done
# shellcheck disable=SC2086
ninja -C "$build" $programs

results="$build/fuzz-results"
for target in $targets; do
    dir="$results/$target"
    mkdir -p "$dir/corpus" "$dir/findings"
    # Standard output and error of the code under test are closed (the
    # engine's diagnostics would drown the fuzzer); crash reports still come.
    nice "$build/tests/fuzz/${target}_fuzzer" \
        -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3 \
        -timeout=60 -rss_limit_mb=4096 -artifact_prefix="$dir/findings/" \
        "$dir/corpus" "$root/tests/fuzz/corpus/$target" >"$dir/log" 2>&1 &
done
wait

status=0
printf '%-14s %14s %10s  %s\n' target executions findings "files"
for target in $targets; do
    dir="$results/$target"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
    found=$(find "$dir/findings" -type f | wc -l)
    names=$(find "$dir/findings" -type f -exec basename {} \; | tr '\n' ' ')
    printf '%-14s %14s %10s  %s\n' "$target" "${runs:-?}" "$found" "$names"
    if [ "$found" -gt 0 ]; then status=1; fi
done
exit "$status"
