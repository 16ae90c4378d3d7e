# shellcheck shell=bash
# Sourced by scripts/test.sh and scripts/root-tests.sh: the environment the tests run in and
# `run_ctest TREE [CTEST OPTIONS...]`, CTest as every test step runs it.
export QT_QPA_PLATFORM=offscreen
# The dependencies are installed: a test that would skip for want of a locale fails instead.
export VELMORA_REQUIRE_LOCALE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Twice as many tests as cores: most of them spend their time waiting for a peer, a timer or a
# window event, and every test waits for what it checks, however loaded the cores are.
run_ctest() {
    ctest --test-dir "$1" --output-on-failure -j "$((2 * $(nproc)))" --timeout 300 "${@:2}"
}
