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

# The value of variable $2 in the environment of process $1 (under $3, default /proc); empty when
# it is not set there or the process ended.
environment_value() {
    local entries entry
    mapfile -t -d '' entries 2>/dev/null <"${3:-/proc}/$1/environ" || return 0
    for entry in "${entries[@]}"; do
        if [[ $entry == "$2="* ]]; then
            echo "${entry#*=}"
            return 0
        fi
    done
}

# The local socket that the program of user id $1 on display $2 (as display_of names it) serves,
# named as its single-instance claim names it: each character of the display other than a
# letter, digit, ".", "_" or "-" becomes "_", and a display longer than 32 characters is the start
# of its SHA-256 instead. It is in the program's runtime folder $3 (its XDG_RUNTIME_DIR) when
# that is an absolute path naming a folder of the user's that nobody else may enter, and the
# socket's path there is no longer than a local socket takes (106 bytes); else in the user's
# fixed folder /tmp/velmora-UID. The program's TMPDIR plays no part.
instance_socket() {
    local part=${2//[^A-Za-z0-9._-]/_} name runtime owner mode
    if [ "${#part}" -gt 32 ]; then
        part=$(printf %s "$2" | sha256sum)
        part=${part:0:32}
    fi
    name=Harbrook.Velmora.SingleInstance.$1.$part
    if [[ ${3:-} == /* ]] && runtime=$(readlink -e -- "$3") && [ -d "$runtime" ] &&
        read -r owner mode < <(stat -c '%u %a' -- "$runtime") &&
        [ "$owner" = "$1" ] && [ $((8#$mode & 8#077)) = 0 ]; then
        local LC_ALL=C # the path's length in bytes
        if [ "${#runtime}" -le $((106 - 1 - ${#name})) ]; then
            echo "$runtime/$name"
            return
        fi
    fi
    echo "/tmp/velmora-$1/$name"
}

# Asks the program that serves socket $1 whether it is closing, as a start of the program asks
# it, but without bringing it to the front: prints "closing", "running" (also for an answer of
# another kind or none within a second, as from an earlier version), or "none" when nothing
# listens there (no program, or one that has given its claim up).
instance_state() {
    perl -MSocket -MIO::Socket::UNIX -e '
        my $socket = IO::Socket::UNIX->new(Type => SOCK_STREAM, Peer => $ARGV[0]);
        if (!$socket) { print "none\n"; exit 0; }
        syswrite($socket, "VELMORA_STATE_3F2A");
        my ($ready, $answer) = ("", "");
        vec($ready, fileno($socket), 1) = 1;
        sysread($socket, $answer, 64) if select($ready, undef, undef, 1) > 0;
        print $answer =~ /CLOSING/ ? "closing\n" : "running\n";' "$1"
}

# Waits while the program that serves socket $1 is closing, at most $2 seconds, as a start of the
# program waits for it; prints the state it ended in (instance_state).
wait_while_closing() {
    local state deadline=$((SECONDS + $2))
    state=$(instance_state "$1")
    while [ "$state" = closing ] && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.1
        state=$(instance_state "$1")
    done
    echo "$state"
}
