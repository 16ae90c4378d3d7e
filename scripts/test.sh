#!/usr/bin/env bash
# Installs the dependencies, builds Velmora and runs every test.
#   scripts/test.sh            release build with warnings as errors
#   scripts/test.sh sanitize   the same tests under AddressSanitizer and UBSan, built with clang
#                              and the libFuzzer instrumentation, so that scripts/fuzz.sh can
#                              build the fuzz targets on the same libraries
#   scripts/test.sh tsan       every test program under ThreadSanitizer
#                              (suppressions, each with its reason: scripts/tsan.supp)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phase.sh
source scripts/build-configuration.sh

kind="${1:-release}"
"$PWD/scripts/install-deps.sh"

compilers=()
case "$kind" in
    release)  dir=$release_tree;  flags=("${release_configuration[@]}") ;;
    sanitize) dir=build/sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_BUILD_BENCHMARKS=OFF)
              compilers=(CC=clang CXX=clang++) ;;
    # -Wno-tsan: gcc warns that ThreadSanitizer does not model the fence inside asio's TLS
    # stream (the Domain Manager client), which -Werror would turn into a failed build.
    tsan)     dir=build/tsan; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_BENCHMARKS=OFF
                  "-DCMAKE_C_FLAGS=-fsanitize=thread" "-DCMAKE_CXX_FLAGS=-fsanitize=thread -Wno-tsan"
                  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread") ;;
    *) echo "usage: $0 [release|sanitize|tsan]" >&2; exit 2 ;;
esac

if [ "$kind" = tsan ]; then
    # Every test program, found where tests/ declares them: most run threads (the worker, the
    # request queues, the ConMon link, the Domain Manager channel, the stand-in peers, the
    # window messages), and one that gains a thread is never left out. A program without
    # threads costs only its build and run.
    mapfile -t programs < <(grep -ro 'velmora_add_tests([a-z0-9_]*' tests --include=CMakeLists.txt |
                            sed -E 's|/CMakeLists.txt:velmora_add_tests\(|/|' | sort)
    configure_tree "$dir" "${tree_configuration[@]}" "${flags[@]}"
    build_tree "$dir" "${programs[@]##*/}"
    export QT_QPA_PLATFORM=offscreen
    # die_after_fork=0: app_tests runs the program through QProcess, which starts the child with
    # a vfork-like clone sharing the test's memory; ThreadSanitizer then takes the test program
    # for a child forked from threads and would stop it at the next thread it starts.
    # Reports go to files of their own: a test that captures standard error (the trace tests)
    # would otherwise take a report with it, and the run would end with status 66 and no word.
    reports="$PWD/$dir/tsan-reports"
    rm -rf "$reports"
    mkdir -p "$reports"
    export TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp log_path=$reports/report"
    # Each runs in its own build folder, as under CTest, so what it writes (screenshots) stays
    # in the build tree.
    for program in "${programs[@]}"; do
        echo "== $program"
        if ! (cd "$dir/$(dirname "$program")" && "./$(basename "$program")" --gtest_brief=1); then
            cat "$reports"/report.* 2>/dev/null || true
            exit 1
        fi
    done
    exit 0
fi

# CI compiles the targets that allow it in batches (unity build) and keeps line tables only
# as debug information (enough for sanitizer and crash backtraces): full debug information
# doubles the compile time of a test source.
if [ "${CI:-}" = "true" ]; then
    flags+=(-DVELMORA_UNITY_BUILD=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_CXX_FLAGS_DEBUG="-g1")
fi

configure_tree "$dir" "${compilers[@]}" "${tree_configuration[@]}" "${flags[@]}"
source scripts/ctest-run.sh
phase "$kind build" with_runtime_folder build_tree "$dir"
status=0
phase "$kind tests" run_ctest "$dir" || status=$?
# CTest's summary names a skipped test without its reason, which is in CTest's log: each skipped
# test is listed with it, whatever the run's result.
log="$dir/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -q ': Skipped$' "$log"; then
    echo "== skipped tests and why:"
    awk -f scripts/skipped-tests.awk "$log"
    if [ "$(id -u)" -ne 0 ]; then
        echo "== the tests that need root run with: sudo scripts/root-tests.sh $dir"
    fi
fi
exit "$status"
