#!/usr/bin/env bash
# Builds the release tree, runs every benchmark and ends with the table of their goals (goal,
# value, floor, MET or NOT MET). Exits non-zero when a benchmark fails or a goal is missed.
#   scripts/bench.sh [--quick] [summary file]   (default build/release/bench-summary.txt)
# A full run takes the median of 5 repetitions. --quick runs every benchmark once, briefly: it
# fails on a benchmark that crashes or fails, never on a timing goal (what CI runs). Each
# program's wall time follows its output.
# Extra Google Benchmark flags can be passed in BENCH_FLAGS, e.g.
#   BENCH_FLAGS=--benchmark_filter=Packet scripts/bench.sh
# For stable figures pin the runs to CPUs of their own, e.g. BENCH_CPUS=3 (taskset -c).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-configuration.sh

quick=0
if [[ "${1:-}" == --quick ]]; then
    quick=1
    shift
fi
dir=$release_tree
summary="${1:-$dir/bench-summary.txt}"
"$PWD/scripts/install-deps.sh"
configure_tree "$dir" "${tree_configuration[@]}" "${release_configuration[@]}" \
    -DVELMORA_BUILD_BENCHMARKS=ON
mapfile -t benchmarks < <(grep -v '^$' "$dir/benchmarks.txt")
build_tree "$dir" "${benchmarks[@]}"

if ((quick)); then
    export VELMORA_BENCH_QUICK=1
    flags=(--benchmark_min_time=0 --benchmark_repetitions=1)
else
    flags=(--benchmark_repetitions=5 --benchmark_display_aggregates_only=true)
fi
# shellcheck disable=SC2206 # BENCH_FLAGS is a list of flags
flags+=(${BENCH_FLAGS:-})
pin=()
if [[ -n "${BENCH_CPUS:-}" ]]; then pin=(taskset -c "$BENCH_CPUS"); fi

mkdir -p "$(dirname "$summary")"
{
    echo "Velmora benchmarks$( ((quick)) && echo ' (quick run)'), $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
    echo "CPU: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'); load average $(cut -d' ' -f1-3 /proc/loadavg)${BENCH_CPUS:+; pinned to CPUs $BENCH_CPUS}"
} >"$summary"
status=0
failed=()
for name in "${benchmarks[@]}"; do
    echo "== $name" | tee -a "$summary"
    started=$SECONDS
    if ! "${pin[@]}" "$dir/bench/$name" "${flags[@]}" 2>&1 | tee -a "$summary"; then
        failed+=("$name")
        status=1
    fi
    echo "== $name took $((SECONDS - started)) s" | tee -a "$summary"
done

# The goals of every program, as one table.
{
    echo
    echo "== Goals (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    grep '^goal: ' "$summary" | sed 's/^goal: //' |
        awk -F' [|] ' '
            BEGIN { rows = 0; w1 = length("goal"); w2 = length("value"); w3 = length("floor") }
            { rows++; g[rows] = $1; v[rows] = $2; f[rows] = $3; r[rows] = $4
              if (length($1) > w1) w1 = length($1)
              if (length($2) > w2) w2 = length($2)
              if (length($3) > w3) w3 = length($3) }
            END { printf "%-" w1 "s  %-" w2 "s  %-" w3 "s  %s\n", "goal", "value", "floor", "verdict"
                  for (i = 1; i <= rows; i++)
                      printf "%-" w1 "s  %-" w2 "s  %-" w3 "s  %s\n", g[i], v[i], f[i], r[i] }'
    if ((quick)); then echo "(a quick run: timing goals are reported, not judged)"; fi
    for name in "${failed[@]}"; do echo "FAILED: $name"; done
} | tee -a "$summary"
echo "Summary written to $summary"
exit "$status"
