#!/bin/sh
# Builds the fuzz targets with clang and runs each for a while.
# Usage: fuzz/run.sh [seconds per target]   (default 60)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-60}
build="$here/fuzz-build"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENWRAY_FUZZ=ON -DFENWRAY_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
for target in "$build"/fuzz/fuzz_*; do
    name=$(basename "$target")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    seeds="$here/fuzz/seeds/$name"
    [ -d "$seeds" ] || seeds=""
    echo "== $name ($secs s)"
    "$target" -max_total_time="$secs" -timeout=1 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$build/$name-" "$corpus" $seeds 2>&1 | tail -3
done
