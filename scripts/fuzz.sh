#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given seconds (default 60).
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
"$PWD/scripts/install-deps.sh"
dir=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF
cmake --build "$dir" -j "$(nproc)"

while read -r fuzzer; do
    [ -n "$fuzzer" ] || continue
    corpus="$dir/corpus/$fuzzer"
    mkdir -p "$corpus"
    echo "== $fuzzer for ${seconds}s"
    "$dir/fuzz/$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$corpus" 2>&1 | tail -n 3
done < "$dir/fuzzers.txt"
