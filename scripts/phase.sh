# Sourced by the build scripts: `phase NAME COMMAND...` runs the command and prints its
# wall-clock time and the CPU time (user and system, children included) it took.
phase() {
    local name="$1"
    shift
    echo "== phase $name"
    local TIMEFORMAT="== phase $name: %1R s wall, %1U s user, %1S s system"
    time "$@"
}
