# shellcheck shell=bash
# Sourced by scripts/test.sh and scripts/root-tests.sh: the environment the tests run in,
# `run_ctest TREE [CTEST OPTIONS...]`, CTest as every test step runs it, and
# `with_runtime_folder COMMAND...`, for every step that starts the Qt test programs (the build
# lists their cases by running them).
export QT_QPA_PLATFORM=offscreen
# The dependencies are installed: a test that would skip for want of a locale fails instead.
export VELMORA_REQUIRE_LOCALE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Twice as many tests as cores: most of them spend their time waiting for a peer, a timer or a
# window event, and every test waits for what it checks, however loaded the cores are.
run_ctest() {
    with_runtime_folder ctest --test-dir "$1" --output-on-failure -j "$((2 * $(nproc)))" \
        --timeout 300 "${@:2}"
}

# Where the environment names no runtime folder (under sudo or su, in CI), Qt would make one by
# a fixed name in /tmp ("runtime-<user>", which another user may have made first) and leave it
# there: the command gets a fresh one of its own (mktemp, mode 0700), removed when it ends.
with_runtime_folder() {
    if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
        "$@"
        return
    fi
    local folder status=0
    folder="$(mktemp -d)"
    XDG_RUNTIME_DIR="$folder" "$@" || status=$?
    rm -rf "$folder"
    return "$status"
}
