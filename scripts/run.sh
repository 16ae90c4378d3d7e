#!/usr/bin/env bash
# Installs the dependencies, builds Velmora and starts the program.
#
#   scripts/run.sh [program options]
#   sudo scripts/run.sh --simulated [program options]
#
# --simulated also starts simulated Harbrook devices of several models: a stand-in ConMon
# service acting for them on 127.0.0.1:8900 and their DNS-SD adverts, published by
# avahi-daemon on a network of two namespaces the script makes (root needed): the program runs
# in "velmora-demo-PID" (10.77.0.1), the devices' adverts come from "velmora-demo-PID-net"
# (10.77.0.2, the devices named at 10.77.0.10 and up), PID being the script's process id, so
# runs on other displays have networks of their own; the program finds the devices by its
# normal mDNS discovery. Under sudo the program runs as the user who called it, with that user's
# runtime folder (/run/user/UID) when there is one. Everything the run made,
# and only that, is removed when it ends; /etc/netns and /run/netns, which the runs share, by
# the last run to end when a run made them. avahi-daemon's own log goes to a file in the build
# tree, or with tracing (VELMORA_TRACE=1 or --trace) to standard error. It refuses to start while a
# Velmora of the same user runs on the same display: that one cannot see the simulated network,
# and a new start would only raise it. One that is closing is waited for (10 s at most), as a
# start of the program waits for it.
#
# Options other than --simulated (which may stand anywhere) go to the program (--help,
# --version ...); with --help (or -h) the script first says what it takes itself. With
# --simulated the program answers --help and --version, and checks its display, before anything
# of the network is made, and checks the display again in its own namespace before the devices
# start (a display reached over the network, as with ssh -X, is out of its reach there).
#
# Either way the program runs in a session of its own. Ctrl-C, SIGTERM or SIGHUP to the script
# (sudo passes them on; a closed terminal hangs up) ask the program to close, once, as Exit does,
# and the script waits for it; a second Ctrl-C or SIGTERM ends it at once (after its save),
# unless the run was hung up (then nothing comes from a user at the terminal any more). A save
# still under way 10 s after the request is waited for, and the script says so: the next Ctrl-C or
# SIGTERM then kills the program, its old settings file kept as it was, and removes the temporary
# files of its save and its socket, without waiting for a disk that does not answer. After its
# save the program is given 30 s to end on its own before it is killed. The script ends with the
# program's exit status, or after such a signal with the shell's status for it: 130 for Ctrl-C, 129
# for a hang-up, 143 for SIGTERM.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-configuration.sh
source scripts/running-instance.sh
# The script's own pipe, which nothing writes to but the script: a tick waits on it, and a look
# passes a command's output through it (see note_signals). It is opened before any trap is set,
# and the processes that the run starts in the background are started without it, so that none of
# them holds it.
exec {own_pipe}<> <(:)

arguments=("$@")
simulated=0
options=()
for option in "$@"; do
    if [ "$option" = --simulated ]; then simulated=1; else options+=("$option"); fi
done
# The part of a simulated run that goes on in a session of its own (see below) is this script
# again, which skips what the first part did: the build and the program's first answer.
run_session=${VELMORA_RUN_SESSION:-}
unset VELMORA_RUN_SESSION
set -- "${options[@]}"
for option; do
    [ "$option" = -h ] || [ "$option" = --help ] || continue
    cat <<'USAGE'
Usage: scripts/run.sh [--simulated] [OPTION]...
Builds Velmora (installing the packages the build needs first) and runs it.
  --simulated  also start simulated devices on a network of their own (needs root:
               sudo scripts/run.sh --simulated)
USAGE
    # A simulated run that is refused (not root) never asks the program.
    if [ "$simulated" = 1 ] && [ "$(id -u)" != 0 ]; then
        echo "The other OPTIONs go to the program."
    else
        printf '%s\n\n' "The other OPTIONs go to the program, which says what they are once it is built:"
    fi
    break
done
if [ "$simulated" = 1 ] && [ "$(id -u)" != 0 ]; then
    echo "run.sh --simulated makes network namespaces: run it as root (sudo)" >&2
    exit 1
fi
if [ "$simulated" = 1 ]; then
    program_user=${SUDO_USER:-root}
    if [ "$program_user" = root ] && [ -z "$run_session" ]; then
        echo "run.sh --simulated: the program runs as root (no SUDO_USER to run it as; start the script with sudo from your own account to run it as yourself)" >&2
    fi
    program_uid=$(id -u "$program_user")
    display=$(display_of "${WAYLAND_DISPLAY:-}" "${DISPLAY:-}" "${QT_QPA_PLATFORM:-}")
    if pid=$(running_velmora "$program_uid" "$display"); then
        # One that closes is waited for as a start of the program waits for it: until it has
        # given its claim up, at most 10 s (its close deadline is 3 s).
        if socket=$(instance_socket "$program_uid" "$display") &&
            [ "$(instance_state "$socket")" = closing ]; then
            echo "run.sh --simulated: the Velmora of $program_user on this display (process $pid) is closing; starting once it has ended" >&2
            case $(wait_while_closing "$socket" 10) in
                none) pid="" ;;
                closing)
                    echo "run.sh --simulated: the Velmora of $program_user on this display (process $pid) is still closing; try again in a moment" >&2
                    exit 1
                    ;;
            esac
        fi
    fi
    if [ -n "$pid" ]; then
        # Where it runs is known only from its network namespace.
        if [[ "$(ip netns identify "$pid" 2>/dev/null)" == velmora-demo-* ]]; then
            echo "run.sh --simulated: Velmora already runs for $program_user on this display (process $pid) in the simulated network of another run of this script: use that one, or close it, then run the script again" >&2
        else
            echo "run.sh --simulated: Velmora already runs for $program_user on this display (process $pid) outside the simulated network, so it cannot see the simulated devices, and a start here would only bring it to the front: close it, then run the script again" >&2
        fi
        exit 1
    fi
fi

# Runs the command "$@" with its standard output into the script's own pipe and its standard error
# discarded, and sets the array `looked` to what it printed: each record that it ended with a NUL,
# or its text (without its last line end); the command's status. Where a trap is set, the script
# reads a command's output so, never through a command or process substitution (note_signals).
# The output must fit in the pipe (64 KiB) or the command would wait for ever: the few lines of the
# looks here do.
look_end="look-end-$SRANDOM$SRANDOM"
look() {
    local status=0 record
    looked=()
    "$@" 1>&"$own_pipe" 2>/dev/null || status=$?
    printf '\0%s\0' "$look_end" 1>&"$own_pipe"
    while IFS= read -r -d '' -u "$own_pipe" record && [ "$record" != "$look_end" ]; do
        [ -z "$record" ] || looked+=("${record%$'\n'}")
    done
    return "$status"
}
# Runs the command "$@" in a subshell: its command substitutions are read there, where no trap
# is set.
apart() {
    ("$@")
}
# Says the line "$*" on standard error. A terminal that is gone (closed, its ssh link dropped)
# refuses it (EIO) before the hang-up that it brings reaches the part of a simulated run that goes
# on in a session of its own; the run goes on all the same, to end as the hang-up says (set -e
# would end it with 1).
say() {
    printf '%s\n' "$*" >&2 || true
}

# Run as root, the script writes in the checkout (the build, avahi-daemon's log) as the build
# tree's owner (the checkout's while there is no tree), so that nothing there is left root's for
# that user's next run; under sudo the program runs as the user who called it. A command runs as
# another user through setpriv, which runs it in its own place (no process stands between, as
# runuser's session would), with the user's groups, HOME, USER, LOGNAME and SHELL, and the user's
# runtime folder, which sudo does not pass on, when there is one (/run/user/UID, the user's own).
# Sets the array named $2 to the command that runs a command as user $1 (a name or id): empty for
# root, or when the script does not run as root.
command_as() {
    local -n into=$2
    into=()
    [ "$EUID" = 0 ] || return 0
    local name uid gid home shell
    if ! look getent passwd "$1" || [ ${#looked[@]} = 0 ]; then
        say "run.sh: user $1 has no account here: what would run as that user runs as root"
        return 0
    fi
    IFS=: read -r name _ uid gid _ home shell <<<"${looked[0]}"
    [ "$uid" != 0 ] || return 0
    into=(setpriv --reuid="$uid" --regid="$gid" --init-groups --
        env HOME="$home" USER="$name" LOGNAME="$name" SHELL="$shell")
    local runtime=/run/user/$uid
    if [ -d "$runtime" ] && [ ! -L "$runtime" ] && look stat -c %u -- "$runtime" &&
        [ "${looked[0]:-}" = "$uid" ]; then
        into+=(XDG_RUNTIME_DIR="$runtime")
    fi
}
user_command=()
[ -z "${SUDO_USER:-}" ] || command_as "$SUDO_USER" user_command
owner_command=()
command_as "$(stat -c %u "$release_tree" 2>/dev/null || stat -c %u .)" owner_command
as_owner() {
    "${owner_command[@]}" "$@"
}

if [ -z "$run_session" ]; then
    "$PWD/scripts/install-deps.sh"
    # A configured tree is only built: the build reconfigures it by itself when a CMake file
    # changed.
    [ -f "$release_tree/build.ninja" ] ||
        as_owner cmake -S . -B "$release_tree" "${tree_configuration[@]}" "${release_configuration[@]}" >&2
    targets=(velmora)
    [ "$simulated" = 1 ] && targets+=(velmora_demo_network)
    # The build reports on standard error, so that what the program prints (--version) stands
    # alone.
    as_owner cmake --build "$release_tree" -j "$(nproc)" --target "${targets[@]}" >&2
fi

# Asks processes to end (SIGTERM) and continues them (SIGCONT): one that is stopped would
# otherwise end only when it is killed, once the bound its end is waited for has passed.
ask_to_end() {
    kill -TERM "$@" 2>/dev/null || true
    kill -CONT "$@" 2>/dev/null || true
}
# Whether process $1 still runs, as the process table has it: one that has ended (gone, or a
# zombie not reaped yet) does not.
runs() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}
# Whether process $1, the run's program (the script's child), is in the middle of a step of its
# close that must not be cut short: its settings' save or its socket's removal. The program holds
# open a descriptor named "velmora-close-step" (a memfd) through each such step, the flush of
# the folder after a save's rename included, and a save's temporary file,
# "<file>.tmp-<its process id>-<n>", which it alone makes, from its creation to its rename.
# Asked of the program's own table of open files, which no other user's process changes, whatever
# names files get or links stand where files were; and only where the process table is the
# script's own (a /proc of another pid namespace names other processes by these numbers) and
# there names the program as the script's child. Where any of that cannot be read, it is not
# saving. Sets `temporaries` to the paths of the temporary files it holds that are still there,
# and `saver` to the program's user id.
saving() {
    local self stat parent key value own=$1 link held=0
    temporaries=()
    saver=""
    read -r self _ </proc/self/stat 2>/dev/null || return 1
    [ "$self" = "$BASHPID" ] || return 1
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    read -r _ parent _ <<<"${stat##*) }"
    [ "$parent" = "$BASHPID" ] || return 1
    # The program names the files by its process id as it knows it, in its own pid namespace.
    while read -r key value; do
        [ "$key" != NSpid: ] || own=${value##*[[:space:]]}
        [ "$key" != Uid: ] || read -r _ saver _ <<<"$value"
    done 2>/dev/null <"/proc/$1/status"
    look find "/proc/$1/fd" \( -lname "*.tmp-$own-[0-9]*" -o \
        -lname "/memfd:velmora-close-step (deleted)" \) -printf '%l\0' || true
    for link in "${looked[@]}"; do
        held=1
        # One removed already reads "<path> (deleted)".
        [[ ! ${link##*/} =~ \.tmp-$own-[0-9]+$ ]] || temporaries+=("$link")
    done
    [ "$held" = 1 ]
}
# Sets `socket` to the path of the single-instance socket that program $1 serves and
# `socket_inode` to the inode of the file there; both empty, and it fails, when it serves none.
# The path is named as the program names it, from its user (`saver`, as saving found it) and its
# display, as its own environment names it (instance_socket). The program serves the file while it
# still listens on a local socket in that folder: one of its open files that the table of its
# network namespace (/proc/PID/net/unix: a simulated run's program runs in a namespace of its own)
# lists as listening (flags 00010000), bound in that folder (Qt binds it in a folder of its own
# there and renames it to the socket's name). While the program listens, no other start takes the
# name over, so the file looked at before is the program's.
serving_socket() {
    local entries entry wayland="" x="" platform="" path inode link held=" " flags listened bound
    socket=""
    socket_inode=""
    mapfile -t -d '' entries 2>/dev/null <"/proc/$1/environ" || return 1
    for entry in "${entries[@]}"; do
        case $entry in
            WAYLAND_DISPLAY=*) wayland=${entry#*=} ;;
            DISPLAY=*) x=${entry#*=} ;;
            QT_QPA_PLATFORM=*) platform=${entry#*=} ;;
        esac
    done
    look display_of "$wayland" "$x" "$platform" || return 1
    look apart instance_socket "$saver" "${looked[0]:-}" || return 1
    path=${looked[0]:-}
    [ -S "$path" ] || return 1
    look stat -c %i -- "$path" || return 1
    inode=${looked[0]:-}
    look find "/proc/$1/fd" -lname 'socket:*' -printf '%l\0' || true
    for link in "${looked[@]}"; do held+="${link//[!0-9]/} "; done
    while read -r _ _ _ flags _ _ listened bound; do
        [[ $flags == 00010000 && $held == *" $listened "* && $bound == "${path%/*}/"* ]] || continue
        socket=$path
        socket_inode=$inode
        return 0
    done 2>/dev/null <"/proc/$1/net/unix"
    return 1
}
# Sets the variable named $2 to text $1 as a pattern of find's -name that matches only that text.
literal_pattern() {
    local text=${1//\\/\\\\} special
    for special in '*' '?' '[' ']'; do text=${text//"$special"/\\$special}; done
    printf -v "$2" '%s' "$text"
}
# Removes the entries of folder $1 that find's tests "${@:2}" select, as the program's user
# (as_saver), in the background: a folder that does not answer (a hung share) holds only this
# removal, never the script, and find is killed once 5 s have passed (a removal that cannot finish
# is left). It holds nothing of the run's (no terminal, no pipe of the caller's), and it is no job
# of the script's that the script's end would wait for. Adds its process id to `removals`.
remove_in_background() {
    "${as_saver[@]}" timeout -s KILL 5 find "$1" -mindepth 1 -maxdepth 1 "${@:2}" -delete \
        </dev/null >/dev/null 2>&1 {own_pipe}<&- &
    removals+=("$!")
    disown "$!"
}
# Removes what the program left when it was killed, as the last look before the kill found it
# (saving, serving_socket), as the program's user, who made it: its single-instance socket while
# the file there is still the one it listened on (another start may have taken the name over
# since), and in each folder where it held a temporary file, the regular files named exactly as
# the program names its temporary files, "<file>.tmp-<its process id>-<digits>", never a link nor
# anything through one (find follows none). Each removal runs in the background
# (remove_in_background) and is waited for 1 s at most: on a disk that answers it has usually ended
# by then, and on one that does not the run ends all the same. One that a busy machine starts late
# goes on after the run has ended, within its own 5 s.
remove_leftovers() {
    local as_saver=() removals=() path name prefix pid looks
    [ -n "$saver" ] || return 0
    command_as "$saver" as_saver
    if [ -n "$socket" ]; then
        literal_pattern "${socket##*/}" name
        remove_in_background "${socket%/*}" -type s -inum "$socket_inode" -name "$name"
    fi
    for path in "${temporaries[@]}"; do
        prefix=${path##*/}
        literal_pattern "${prefix%-*}-" prefix
        remove_in_background "${path%/*}" -type f -name "${prefix}[0-9]*" ! -name "${prefix}*[!0-9]*"
    done
    for ((looks = 0; looks < 10; looks++)); do
        for pid in "${removals[@]}"; do
            if runs "$pid"; then
                tick
                continue 2
            fi
        done
        return 0
    done
}
# Kills program $1 (SIGKILL: it takes no more notice of a request), whether or not it is saving,
# then removes what it left (remove_leftovers): once it has ended, or after 2 s at most (a process
# in the middle of a hung disk's call ends as that call returns, and a killed one never renames
# its file). Whatever the disk does, it waits 3 s at most in all.
kill_program() {
    saving "$1" || true
    serving_socket "$1" || true
    kill -KILL "$1" 2>/dev/null || true
    local looks
    for ((looks = 0; looks < 20; looks++)); do
        runs "$1" || break
        tick
    done
    remove_leftovers
}
# The traps of the loops below only note the signal (bash may run one trap in the middle of
# another, so a trap that looked whether it was the first and then sent could send twice); the
# loops alone decide and send. A signal that was ignored when the script started (a hang-up
# under nohup) cannot be trapped by bash; the program inherits it ignored and keeps it so, and
# the run goes on, as nohup promises.
# While a trap is set, the script expands no command or process substitution ($(...), <(...)):
# bash 5.2 parses one as it expands it, and a trap that runs in the middle of that parse meets
# the parser there: its own command fails to parse ("trap: line 2: unexpected EOF while looking
# for matching `)'"), which ends the script with 2. What needs a command's output reads it through
# the script's own pipe instead (look). Nor does it read a pipeline into its own shell (lastpipe):
# under a stream of signals bash lost such a pipeline's first process from its job list
# ("wait_for: No record of process") and ended the script with 1.
note_signals() {
    signals=()
    taken=0
    trap 'signals+=(129)' HUP
    trap 'signals+=(130)' INT
    trap 'signals+=(143)' TERM
}
# Sets `arrived` to the signals noted since the last call (as the shell's statuses for them: 129,
# 130, 143), in the order their traps ran, but a hang-up first: sudo's own end sends a hang-up
# and 0.1 ms later a SIGTERM, whose traps may run in either order, and that SIGTERM is no one's
# second request.
take_signals() {
    arrived=("${signals[@]:taken}")
    taken=$((taken + ${#arrived[@]}))
    [[ " ${arrived[*]} " != *" 129 "* ]] || arrived=(129 "${arrived[@]}")
}
# Waits a tenth of a second: a read of the script's own pipe, which nothing answers, during which
# each signal's trap runs. Never the wait builtin while the process waited for runs: bash leaves that
# wait by a jump out of the signal's handler, and the handler of a signal that came with it (the
# kernel stacks both: sudo's hang-up and its SIGTERM) never runs, its trap lost.
tick() {
    read -r -t 0.1 -u "$own_pipe" _ || true
}
# The program's runtime folder (XDG_RUNTIME_DIR) where it would have none (su, containers, some
# ssh set-ups: no /run/user/UID, and sudo passes none on): Qt would make one by a fixed name in
# /tmp ("runtime-<user>", which another user may have made first), warn at every start and leave
# it. The program gets a fresh one of the run's own instead (mktemp, mode 0700, made as the
# program's user), removed when the run ends, as the tests and benchmarks get one
# (scripts/ctest-run.sh). With "user" the program runs through the user command (the sudo path),
# which gets the folder; else the program runs as the script's user, through the environment.
# A folder that cannot be made leaves the program as it was (Qt's fall-back). mktemp runs in a
# session of its own: a hang-up of the terminal's process group, which the script takes from
# here on, must not end it between its folder's making and the folder's name reaching the script.
own_runtime=""
give_runtime_folder() {
    if [ "${1:-}" = user ] && [ ${#user_command[@]} -gt 0 ]; then
        [[ " ${user_command[*]} " != *" XDG_RUNTIME_DIR="* ]] || return 0
        look setsid "${user_command[@]}" mktemp -d && [ ${#looked[@]} = 1 ] || return 0
        own_runtime=${looked[0]}
        user_command+=(XDG_RUNTIME_DIR="$own_runtime")
    elif [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        look setsid mktemp -d && [ ${#looked[@]} = 1 ] || return 0
        own_runtime=${looked[0]}
        export XDG_RUNTIME_DIR=$own_runtime
    fi
}
remove_runtime_folder() {
    [ -z "$own_runtime" ] || rm -rf "$own_runtime"
    own_runtime=""
}
# What the program is started through, so that it takes every request to close. A job in the
# background of a script starts with SIGINT ignored, and the program keeps an ignored signal
# ignored (as nohup wants of a hang-up): it gets SIGINT back at its default action, so that `kill
# -INT` of it closes it. And SIGHUP, SIGINT and SIGTERM come to it blocked, until it has put its
# handling of them in place as it starts: a request that comes while the system still loads it,
# before any of its code runs (about a tenth of a second, longer on a busy machine), waits for that
# handling instead of ending it by the signal's default action, unsaved. A signal ignored stays so.
program_signals=(env --default-signal=INT "--block-signal=HUP,INT,TERM")
# Runs the program (the command "$@", which starts it in a session of its own) and waits for it,
# then ends the script. The terminal's Ctrl-C and hang-up reach only the script, which asks the
# program to close with one SIGTERM (its close as Exit's; a stopped one is continued) and waits
# for it. A second Ctrl-C or SIGTERM is passed on as a second SIGTERM, which ends the program at
# once (its save, begun, still ends first), but only while the run has not been hung up: a hang-up
# never counts as a second one (a closed terminal sends one and the shell that ran in it another,
# each passed on by sudo), and once the terminal is gone no signal comes from a user at it (sudo,
# losing its terminal, may end its command with a hang-up and a SIGTERM), so the program finishes
# its close however the signals come. One that is still there 10 s after the request is killed,
# unless it is saving then (saving): a save it has begun ends first, however long the disk takes,
# and the end that follows it (its socket's release, its threads' stops and, in a sanitizer
# build, the checks at its exit, which a busy machine stretches to seconds) is given 30 s, counted
# from the last look that found it saving (the script looks at every tick once it has asked), so
# that a program ending on its own after its save is not killed in its end, and one that hangs
# there is, later. While a save is under way past the 10 s, unless the run was hung up, the
# script says once that it waits for the save and that another Ctrl-C ends the program without
# it: the next Ctrl-C or SIGTERM kills the program (a save on a hung disk would hold the run for
# good), so that the old settings file stays as it was. A killed program's temporary files and
# socket are removed (kill_program), and the run ends within moments, whatever the disk does. So
# no run sends the program more than two SIGTERMs, and a hung-up run one. The caller sets the
# traps (note_signals) before it makes anything for the program (its runtime folder), so that a
# signal meanwhile or while the program starts is taken here, and not lost with the script while
# the program, in its session, goes on.
run_program() {
    "$@" {own_pipe}<&- &
    local program=$! sent=0 hung_up=0 signal_status="" close_deadline=0 end_deadline=0
    local offered=0 unsaved=0 signal ended status=0
    while :; do
        take_signals
        [ "${arrived[0]:-}" != 129 ] || hung_up=1
        for signal in "${arrived[@]}"; do
            if [ "$sent" = 0 ]; then
                signal_status=$signal
                close_deadline=$((SECONDS + 10))
            elif [ "$offered" = 1 ] && [ "$hung_up" = 0 ]; then
                unsaved=1
                continue
            elif [ "$sent" = 2 ] || [ "$hung_up" = 1 ]; then
                continue
            fi
            sent=$((sent + 1))
            ask_to_end "$program"
        done
        if [ "$unsaved" = 1 ]; then
            kill_program "$program"
            break
        fi
        if runs "$program"; then
            if [ "$sent" -gt 0 ]; then
                if saving "$program"; then
                    end_deadline=$((SECONDS + 30))
                    if [ "$SECONDS" -ge "$close_deadline" ] && [ "$offered" = 0 ] &&
                        [ "$hung_up" = 0 ]; then
                        offered=1
                        say "run.sh: waiting for Velmora to finish saving its settings (a slow disk?); another Ctrl-C stops it without saving"
                    fi
                elif [ "$SECONDS" -ge "$close_deadline" ] && [ "$SECONDS" -ge "$end_deadline" ]; then
                    kill_program "$program"
                    break
                fi
            fi
            tick
            continue
        fi
        # Gone. After a signal the run's status is the signal's, and bash, interrupted by a
        # signal while it noted the end, may have lost it: a wait for it would never return.
        [ "$sent" = 0 ] || break
        ended=""
        wait -p ended "$program" || status=$?
        [ "${ended:-}" != "$program" ] || break
    done
    remove_runtime_folder
    exit "${signal_status:-$status}"
}

if [ "$simulated" = 0 ]; then
    note_signals
    give_runtime_folder
    run_program setsid "${program_signals[@]}" "$release_tree/app/velmora" "$@"
fi

if [ -z "$run_session" ]; then
    # Before anything of the network is made, the program, as it will run, reads its command
    # line and checks its display: it answers --help and --version at once, and refuses an
    # option it does not take or a display it cannot reach, saying why; its answer is the run's.
    answer=$("${user_command[@]}" "$release_tree/app/velmora" --check-display "$@") || exit
    if [ -n "$answer" ]; then
        printf '%s\n' "$answer"
        exit 0
    fi
fi
# Under sudo the script is sudo's command, and a sudo that ends before its command does (its
# terminal gone under it) ends the command's process group: a hang-up and a SIGTERM, then SIGKILL
# 2 s later. The rest of a simulated run, whose clean-up must wait for its program's close,
# therefore goes on in a session of its own (with SIGINT taken back from the ignoring that a job
# in the background starts with); this process only passes the signals it gets on to that run and
# ends with its status. (Until here the terminal's Ctrl-C reaches the build as well.)
if [ -z "$run_session" ]; then
    note_signals
    VELMORA_RUN_SESSION=1 setsid env --default-signal=INT bash "$PWD/scripts/run.sh" "${arguments[@]}" \
        {own_pipe}<&- &
    run=$!
    while runs "$run"; do
        take_signals
        for signal in "${arrived[@]}"; do kill -$((signal - 128)) "$run" 2>/dev/null || true; done
        tick
    done
    # Its status (a signal that ends this wait leaves nothing set: the run has ended all the same).
    while :; do
        ended=""
        status=0
        wait -p ended "$run" || status=$?
        [ -z "${ended:-}" ] || exit "$status"
    done
fi

app="velmora-demo-$$"
net="$app-net"
etc="/etc/netns/$net"   # ip netns exec puts its files over /etc in the namespace
# The runs share /etc/netns and /run/netns: a run that finds one missing makes it (ip netns add
# makes /run/netns), and the last run to end removes it once it is empty. The runs change them
# holding a lock of theirs, whose file names the folders that a run made; the last run removes
# the lock file too. A run that waited for the lock looks whether the path still names the file
# it locked: the last run may have removed it meanwhile, and then the run locks the new one.
lock=/run/velmora-demo-netns.lock
with_netns_lock() {
    local deadline=$((SECONDS + 10))
    while :; do
        exec 9>>"$lock"
        # A holder keeps the lock for a moment; one that was killed has lost it.
        if ! flock -w "$((deadline > SECONDS ? deadline - SECONDS : 1))" 9; then
            exec 9>&-
            echo "run.sh --simulated: $lock is held by another run for over 10 s" >&2
            return 1
        fi
        [ /dev/fd/9 -ef "$lock" ] && break
    done
    "$@"
    exec 9>&-
}
# What the run makes it notes first (in `made`, or in the lock file for the shared folders), and
# only then makes, so that a signal that ends the run at any moment leaves nothing: the clean-up
# removes what was noted, and passes over what was not made yet.
make_network() {
    [ -d /run/netns ] || echo /run/netns >&9
    if [ ! -d /etc/netns ]; then
        echo /etc/netns >&9
        mkdir /etc/netns
    fi
    add_namespace "$app"
    add_namespace "$net"
    mkdir -p "$etc/avahi/services"
}
# Makes network namespace $1, noted in `made` before. One of that name that is there already
# (left by an earlier run whose process id this one has now, which ended without its clean-up) is
# not this run's: it is left alone, and the run ends.
add_namespace() {
    if [ -e "/run/netns/$1" ]; then
        echo "run.sh --simulated: network namespace $1 is there already, left by an earlier run: remove it (ip netns del $1), then run the script again" >&2
        return 1
    fi
    made+=("$1")
    ip netns add "$1"
}
remove_own_network() {
    for ns in "${made[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
    [[ " ${made[*]} " != *" $net "* ]] || rm -rf "$etc"
}
remove_network() {
    remove_own_network
    # Another run's folder in /etc/netns: that run still goes on.
    if compgen -G "/etc/netns/velmora-demo-*-net" >/dev/null; then return 0; fi
    local folder
    while read -r folder; do
        if [ "$folder" = /run/netns ] && mountpoint -q /run/netns && [ -z "$(ls -A /run/netns)" ]; then
            umount -n /run/netns || true   # ip netns add mounts it on itself
        fi
        rmdir "$folder" 2>/dev/null || true   # only an empty one
    done <"$lock"
    rm -f "$lock"
}
made=()   # the namespaces this run made: the clean-up never touches another run's
# The processes among "$@" that still run (runs).
still_running() {
    local pid
    for pid; do
        if runs "$pid"; then echo "$pid"; fi
    done
}
# Stops the processes that the run started (its background jobs), giving them 10 s to end. The
# shell's job list names them, but whether they still run is asked of the process table: the job
# list can go on naming one whose end came while a trapped signal (a hang-up) interrupted the
# shell.
stop_jobs() {
    local running
    mapfile -t running < <(jobs -rp)
    mapfile -t running < <(still_running "${running[@]}")
    [ ${#running[@]} -gt 0 ] || return 0
    ask_to_end "${running[@]}"
    for _ in $(seq 100); do
        mapfile -t running < <(still_running "${running[@]}")
        [ ${#running[@]} -gt 0 ] || break
        sleep 0.1
    done
    [ ${#running[@]} = 0 ] || kill -KILL "${running[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
}
cleanup() {
    trap '' HUP INT TERM
    stop_jobs
    remove_runtime_folder
    with_netns_lock remove_network || remove_own_network
}
trap cleanup EXIT
# A signal ends the run, and the clean-up on exit removes what it made. The signals are ignored
# from then on: another signal's trap, run at the clean-up's first command, would end the clean-up
# with its own exit. Until note_signals, the rule of its traps holds for these: no command or
# process substitution.
end_by_signal() {
    trap '' HUP INT TERM
    exit "$1"
}
trap 'end_by_signal 129' HUP
trap 'end_by_signal 130' INT
trap 'end_by_signal 143' TERM

with_netns_lock make_network
ip -n "$app" link set lo up
ip -n "$net" link set lo up
ip -n "$app" link add va type veth peer name vb netns "$net"
ip -n "$app" addr add 10.77.0.1/24 dev va
ip -n "$net" addr add 10.77.0.2/24 dev vb
ip -n "$app" link set va up
ip -n "$net" link set vb up
ip -n "$app" route add 224.0.0.0/4 dev va

# The display, checked where the program will run: one reached over the network from the
# script's namespace (a TCP display, as ssh -X forwards it to localhost) is out of reach there.
if ! ip netns exec "$app" "${user_command[@]}" "$release_tree/app/velmora" --check-display "$@" \
    >/dev/null; then
    echo "run.sh --simulated: the program cannot reach display" \
         "${DISPLAY:-${WAYLAND_DISPLAY:-}} from the simulated network; a display reached over" \
         "the network (ssh -X, DISPLAY=localhost:10.0) cannot show it" >&2
    exit 1
fi

# The devices behind the stand-in ConMon service, in the program's namespace; their adverts
# as avahi-daemon's static services and hosts of the devices' namespace.
cat > "$etc/avahi/avahi-daemon.conf" <<'CONF'
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=vb
enable-dbus=no
[publish]
publish-addresses=yes
publish-workstation=no
CONF
# The devices' service and avahi-daemon run in sessions of their own, as the program does: the
# terminal's Ctrl-C and hang-up reach neither, and the script ends them once the program has
# closed.
ip netns exec "$app" setsid "$release_tree/peers/velmora_demo_network" --avahi "$etc/avahi" \
    --address 10.77.0.10 {own_pipe}<&- &
for ((looks = 0; looks < 50; looks++)); do [ -f "$etc/avahi/hosts" ] && break; sleep 0.1; done
sleep 0.5
# avahi-daemon keeps its PID file in /run/avahi-daemon: it gets a /run of its own, in mounts of
# its own, so that the host's /run stays as it was. Its mounts follow the host's (slave), so
# that it keeps no other run's namespace alive after that run has removed it.
avahi=(ip netns exec "$net" setsid unshare --mount --propagation slave sh -c
    'mount -n -t tmpfs none /run && mkdir /run/avahi-daemon &&
     exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f /etc/avahi/avahi-daemon.conf')
tracing=0
case ${VELMORA_TRACE:-} in "" | 0) ;; *) tracing=1 ;; esac
for argument in "$@"; do [ "$argument" != --trace ] || tracing=1; done
if [ "$tracing" = 1 ]; then
    "${avahi[@]}" {own_pipe}<&- &
else
    # One file per display: runs on other displays have daemons of their own.
    avahi_log="$release_tree/avahi-daemon${display:+.${display//[^A-Za-z0-9._-]/_}}.log"
    # A log that another user's run left (a root run before runs wrote as the tree's owner)
    # would refuse the owner: it goes, and a new one is the owner's.
    log_owner="" tree_owner=""
    if [ -e "$avahi_log" ]; then
        ! look stat -c %u -- "$avahi_log" || log_owner=${looked[0]:-}
        ! look as_owner id -u || tree_owner=${looked[0]:-}
    fi
    if [ -e "$avahi_log" ] && [ "$log_owner" != "$tree_owner" ]; then
        rm -f "$avahi_log"
        say "run.sh --simulated: removed $avahi_log, which was another user's, to write it anew"
    fi
    as_owner truncate -s 0 "$avahi_log"
    say "run.sh --simulated: avahi-daemon's log is in $avahi_log (VELMORA_TRACE=1 or --trace shows it here)"
    "${avahi[@]}" >>"$avahi_log" 2>&1 {own_pipe}<&- &
fi

# The program in its namespace, as the user who called sudo, on the same display.
say "run.sh --simulated: Ctrl-C closes the program, then ends the simulated devices and removes their network, as closing the program does"
note_signals
give_runtime_folder user
run_program ip netns exec "$app" setsid "${program_signals[@]}" "${user_command[@]}" \
    "$release_tree/app/velmora" "$@"
