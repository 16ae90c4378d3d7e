# Sourced by run.sh: finds a Velmora that already runs for a user on a display. The program runs
# one instance per user and display, the display being WAYLAND_DISPLAY, else DISPLAY without
# its screen number (as its single-instance name holds it); a start on that display only raises
# the running one.

# The display named by a Wayland display ($1) and an X display ($2), either may be empty.
display_of() {
    if [ -n "$1" ]; then
        echo "$1"
        return
    fi
    local x=$2
    [[ $x =~ ^(.*:[0-9]+)\.[0-9]+$ ]] && x=${BASH_REMATCH[1]}
    echo "$x"
}

# Prints the process id of a Velmora that runs as user id $1 on display $2 (as display_of
# names it), looking through the process table under $3 (default /proc; reading another
# user's environment needs root); fails when none runs. Other processes start and end while
# the table is read: each file is read once, and a process whose file cannot be read (it
# ended, or its environment is not this user's to read) is passed over without a word.
running_velmora() {
    local uid=$1 display=$2 proc=${3:-/proc} dir comm entries entry wayland x
    for dir in "$proc"/[0-9]*; do
        read -r comm 2>/dev/null <"$dir/comm" || continue
        [ "$comm" = velmora ] || continue
        [ "$(stat -c %u "$dir" 2>/dev/null)" = "$uid" ] || continue
        mapfile -t -d '' entries 2>/dev/null <"$dir/environ" || continue
        wayland="" x=""
        for entry in "${entries[@]}"; do
            case $entry in
                WAYLAND_DISPLAY=*) wayland=${entry#*=} ;;
                DISPLAY=*) x=${entry#*=} ;;
            esac
        done
        if [ "$(display_of "$wayland" "$x")" = "$display" ]; then
            echo "${dir##*/}"
            return 0
        fi
    done
    return 1
}
