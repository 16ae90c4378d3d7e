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

# Each target starts from its committed seeds (fuzz/seeds/<target>/, written by
# peers/fuzz_seeds.cpp from what the stand-in peers send) and uses its dictionary
# (fuzz/dicts/<target>.dict); what it finds goes to build/fuzz/corpus/<target>/.
while read -r fuzzer; do
    [ -n "$fuzzer" ] || continue
    corpus="$dir/corpus/$fuzzer"
    mkdir -p "$corpus"
    args=(-max_total_time="$seconds" -print_final_stats=1)
    [ -f "fuzz/dicts/$fuzzer.dict" ] && args+=(-dict="fuzz/dicts/$fuzzer.dict")
    seeds=()
    [ -d "fuzz/seeds/$fuzzer" ] && seeds=("fuzz/seeds/$fuzzer")
    echo "== $fuzzer for ${seconds}s"
    "$dir/fuzz/$fuzzer" "${args[@]}" "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
done < "$dir/fuzzers.txt"
