#!/bin/sh
# Installs what is missing, builds everything twice (plain and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test on both.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 4)
for variant in release sanitize; do
    dir="build/$variant"
    if [ "$variant" = sanitize ]; then extra="-DTAVRA_SANITIZE=ON"; else extra=""; fi
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $extra
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
done
