#!/usr/bin/env bash
# Runs a test program in a process table of its own: a private PID namespace with its own /proc.
# The program and everything it starts then see, wait for and end only each other, whatever else
# runs on the machine (another test run, a user's copy of the suite): the suite's programs look
# for and end processes by name, and a test must neither be misled by nor end another's. Whatever
# the program leaves running ends with it.
#
# Where the system allows no such namespace (unprivileged user namespaces switched off), the
# program runs in the machine's process table, and a line on standard error says so.
#
#   with-own-processes.sh [--] PROGRAM [ARGUMENTS...]
#   with-own-processes.sh --check     exit status 0 when a private process table can be made
set -u

namespace_options=(--pid --fork --mount-proc --kill-child)
if [ "$(id -u)" -ne 0 ]; then
    namespace_options=(--user --map-current-user "${namespace_options[@]}")
fi

available() {
    unshare "${namespace_options[@]}" true >/dev/null 2>&1
}

case "${1:-}" in
    --check)
        available
        exit
        ;;
    --first-process)
        # The first process of the namespace: the program runs as its child, and this shell
        # reaps what the program leaves to it (a program started detached). Signals go on to the
        # program; the first process of a namespace gets only those it handles.
        shift
        "$@" &
        program=$!
        for signal in TERM INT HUP; do
            # shellcheck disable=SC2064 # the signal is meant to be fixed now
            trap "kill -$signal $program 2>/dev/null" "$signal"
        done
        while :; do
            wait "$program"
            status=$?
            # A wait cut short by a signal returns above 128 while the program still runs (or
            # has not yet been reaped).
            if [ "$status" -gt 128 ] && kill -0 "$program" 2>/dev/null; then continue; fi
            exit "$status"
        done
        ;;
    --)
        shift
        ;;
esac

if available; then
    exec unshare "${namespace_options[@]}" -- "$0" --first-process "$@"
fi
echo "with-own-processes.sh: no private process table on this system; the test sees every process" >&2
exec "$@"
