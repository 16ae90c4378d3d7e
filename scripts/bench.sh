#!/usr/bin/env bash
# Builds the release tree and runs every benchmark, writing one summary file.
#   scripts/bench.sh [summary file]   (default build/release/bench-summary.txt)
# Extra Google Benchmark flags can be passed in BENCH_FLAGS, e.g.
#   BENCH_FLAGS=--benchmark_filter=Packet scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build/release
summary="${1:-$dir/bench-summary.txt}"
"$PWD/scripts/install-deps.sh"
cmake -S . -B "$dir" -G Ninja -DVELMORA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_BUILD_BENCHMARKS=ON
mapfile -t benchmarks < <(grep -v '^$' "$dir/benchmarks.txt")
cmake --build "$dir" -j "$(nproc)" --target "${benchmarks[@]}"

mkdir -p "$(dirname "$summary")"
{
    echo "Velmora benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
    echo "CPU: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
} >"$summary"
status=0
for name in "${benchmarks[@]}"; do
    echo "== $name" | tee -a "$summary"
    # shellcheck disable=SC2086 # BENCH_FLAGS is a list of flags
    if ! "$dir/bench/$name" ${BENCH_FLAGS:-} 2>&1 | tee -a "$summary"; then
        echo "!! $name failed" | tee -a "$summary"
        status=1
    fi
done
echo "Summary written to $summary"
exit "$status"
