#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given seconds (default 60).
#   scripts/fuzz.sh [seconds] [build folder]
# A build folder configured with VELMORA_FUZZ=ON (build/sanitize after scripts/test.sh
# sanitize) is used as it is; without one, build/fuzz is configured for the fuzz targets alone,
# and configured again at every run, as test.sh configures its trees.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phase.sh
source scripts/build-configuration.sh

seconds="${1:-60}"
dir="${2:-build/fuzz}"
"$PWD/scripts/install-deps.sh"
if [ "$dir" = build/fuzz ] || [ ! -f "$dir/fuzzers.txt" ]; then
    configure_tree "$dir" CC=clang CXX=clang++ -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF
fi
mapfile -t fuzzers < <(grep -v '^$' "$dir/fuzzers.txt")

# Each target's longest input, time per input and further options (fuzz/options.txt, where
# each row says why); a target without a row, or a row without a target, stops the run.
declare -A max_len timeout options
while read -r name row_max_len row_timeout row_options _; do
    max_len[$name]="$row_max_len"
    timeout[$name]="$row_timeout"
    options[$name]="$row_options"
done < <(grep -v '^#' fuzz/options.txt | grep -v '^[[:space:]]*$')
for fuzzer in "${fuzzers[@]}"; do
    if [ -z "${max_len[$fuzzer]:-}" ]; then
        echo "fuzz/options.txt has no row for $fuzzer" >&2
        exit 1
    fi
done
for name in "${!max_len[@]}"; do
    if ! printf '%s\n' "${fuzzers[@]}" | grep -qx "$name"; then
        echo "fuzz/options.txt names $name, which is no fuzz target" >&2
        exit 1
    fi
done

phase "fuzz build" build_tree "$dir" "${fuzzers[@]}"

# The targets are built to stop at the first sanitizer error (VELMORA_FUZZ); the options say
# so again for a tree built otherwise, and print where the error happened.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Each target starts from its committed seeds (fuzz/seeds/<target>/, written by
# peers/fuzz_seeds.cpp from what the stand-in peers send) and uses its dictionary
# (fuzz/dicts/<target>.dict); what it finds goes to <build folder>/corpus/<target>/.
# A fuzzer runs on one core, so as many run at once as there are cores; each writes to its own
# log, printed in order once all have ended (in full for one that failed).
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
# The files a target writes for its input (fuzz/fuzz_file.h) go to a temporary folder of the
# run's own, which goes with the logs.
export TMPDIR="$logs/tmp"
mkdir "$TMPDIR"
run_one() {
    local fuzzer="$1"
    local corpus="$dir/corpus/$fuzzer"
    mkdir -p "$corpus"
    local args=(-max_total_time="$seconds" -print_final_stats=1
        -max_len="${max_len[$fuzzer]}" -timeout="${timeout[$fuzzer]}")
    # shellcheck disable=SC2206 # the options column is a list of options
    [ "${options[$fuzzer]}" != - ] && args+=(${options[$fuzzer]})
    [ -f "fuzz/dicts/$fuzzer.dict" ] && args+=(-dict="fuzz/dicts/$fuzzer.dict")
    local seeds=()
    [ -d "fuzz/seeds/$fuzzer" ] && seeds=("fuzz/seeds/$fuzzer")
    local status=0
    "$dir/fuzz/$fuzzer" "${args[@]}" "$corpus" "${seeds[@]}" >"$logs/$fuzzer.log" 2>&1 || status=$?
    echo "$status" >"$logs/$fuzzer.status"
}
run_all() {
    local running=0
    for fuzzer in "${fuzzers[@]}"; do
        if [ "$running" -ge "$(nproc)" ]; then
            wait -n || true
            running=$((running - 1))
        fi
        run_one "$fuzzer" &
        running=$((running + 1))
    done
    wait
    local failed=0
    for fuzzer in "${fuzzers[@]}"; do
        echo "== $fuzzer for ${seconds}s"
        if [ "$(cat "$logs/$fuzzer.status")" = 0 ]; then
            tail -n 3 "$logs/$fuzzer.log"
        else
            cat "$logs/$fuzzer.log"
            echo "== $fuzzer failed"
            failed=1
        fi
    done
    return "$failed"
}
phase "fuzz runs" run_all
