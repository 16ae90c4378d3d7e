# shellcheck shell=bash
# Sourced by run.sh: finds a Velmora that already runs for a user on a display. The program runs
# one instance per user and display, the display being WAYLAND_DISPLAY, else DISPLAY without
# its screen number, else the name of its Qt platform (as its single-instance name holds it); a
# start on that display only raises the running one.

# The display named by a Wayland display ($1), an X display ($2) and a Qt platform ($3,
# QT_QPA_PLATFORM: its plugin's name, options after a colon), any may be empty.
display_of() {
    if [ -n "$1" ]; then
        echo "$1"
        return
    fi
    local x=$2
    if [ -z "$x" ]; then
        echo "${3%%:*}"
        return
    fi
    [[ $x =~ ^(.*:[0-9]+)\.[0-9]+$ ]] && x=${BASH_REMATCH[1]}
    echo "$x"
}

# Prints the process id of a Velmora that runs as user id $1 on display $2 (as display_of
# names it), looking through the process table under $3 (default /proc; reading another
# user's environment needs root); fails when none runs. Other processes start and end while
# the table is read: each file is read once, and a process whose file cannot be read (it
# ended, or its environment is not this user's to read) is passed over without a word.
running_velmora() {
    local uid=$1 display=$2 proc=${3:-/proc} dir comm entries entry wayland x platform
    for dir in "$proc"/[0-9]*; do
        read -r comm 2>/dev/null <"$dir/comm" || continue
        [ "$comm" = velmora ] || continue
        [ "$(stat -c %u "$dir" 2>/dev/null)" = "$uid" ] || continue
        mapfile -t -d '' entries 2>/dev/null <"$dir/environ" || continue
        wayland="" x="" platform=""
        for entry in "${entries[@]}"; do
            case $entry in
                WAYLAND_DISPLAY=*) wayland=${entry#*=} ;;
                DISPLAY=*) x=${entry#*=} ;;
                QT_QPA_PLATFORM=*) platform=${entry#*=} ;;
            esac
        done
        if [ "$(display_of "$wayland" "$x" "$platform")" = "$display" ]; then
            echo "${dir##*/}"
            return 0
        fi
    done
    return 1
}

# Why folder $1 cannot hold the sockets of user id $2, as the program judges its folder: it is a
# symbolic link, no folder, another user's or open to others (mode & 077). Prints the reason and
# fails; prints nothing when it can (or is missing).
socket_folder_problem() {
    local owner mode
    if [ -L "$1" ]; then
        echo "it is a symbolic link"
    elif [ ! -e "$1" ]; then
        return 0
    elif [ ! -d "$1" ]; then
        echo "it is not a folder"
    elif ! read -r owner mode < <(stat -c '%u %a' -- "$1"); then
        echo "it cannot be examined"
    elif [ "$owner" != "$2" ]; then
        echo "it belongs to user id $owner"
    elif [ $((8#$mode & 8#077)) != 0 ]; then
        printf 'others may enter it (mode %04o)\n' $((8#$mode))
    else
        return 0
    fi
    return 1
}

# The folder of the single-instance sockets of user id $1, found as the program finds it: of the
# folders /tmp/velmora-UID-XXXXXX (six letters or digits), the first in byte order that is the
# user's, no symbolic link and closed to others; whatever else is so named in /tmp (another
# user's, a link, one open to others) is passed over. Fails, printing nothing, when there is none
# (no program of the user has claimed yet).
claim_folder() {
    local LC_ALL=C folder
    for folder in /tmp/velmora-"$1"-??????; do
        [[ ${folder##*-} =~ ^[A-Za-z0-9]{6}$ ]] || continue
        if [ -d "$folder" ] && socket_folder_problem "$folder" "$1" >/dev/null; then
            echo "$folder"
            return 0
        fi
    done
    return 1
}

# The local socket that the program of user id $1 on display $2 (as display_of names it) serves,
# named as its single-instance claim names it: each character of the display other than a
# letter, digit, ".", "_" or "-" becomes "_", and a display longer than 32 characters is the start
# of its SHA-256 instead. It is in the user's claim folder (claim_folder), whatever the program's
# environment says (its TMPDIR and XDG_RUNTIME_DIR play no part). Fails, printing nothing, when
# the user has no such folder: no program of the user serves a socket then.
instance_socket() {
    local part=${2//[^A-Za-z0-9._-]/_} folder
    if [ "${#part}" -gt 32 ]; then
        part=$(printf %s "$2" | sha256sum)
        part=${part:0:32}
    fi
    folder=$(claim_folder "$1") || return 1
    echo "$folder/Harbrook.Velmora.SingleInstance.$1.$part"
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
