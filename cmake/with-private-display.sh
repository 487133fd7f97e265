#!/usr/bin/env bash
# Runs a GUI test program on a private Xvfb of its own, so that test programs running side by
# side never take each other's focus or windows. Xvfb picks a free display itself (-displayfd).
# This is the only place where tests get a display; the server (and the window manager) end
# with the test, however it ends.
#
#   with-private-display.sh [--window-manager] [--] PROGRAM [ARGUMENTS...]
#
# TESSA_WINDOW_MANAGER=1 in the environment runs openbox for every program, as on a desktop.
set -u
window_manager=${TESSA_WINDOW_MANAGER:-0}
while [ $# -gt 0 ]; do
    case "$1" in
        --window-manager) window_manager=1; shift ;;
        --) shift; break ;;
        *) break ;;
    esac
done

xvfb=""
openbox_pid=""
display_file=$(mktemp)
xvfb_log=$(mktemp)
openbox_log=$(mktemp)
stop_servers() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    openbox_pid=""
    xvfb=""
}
cleanup() {
    stop_servers
    rm -f "$display_file" "$xvfb_log" "$openbox_log"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# One attempt at a display (and its window manager). Fails with the reason in $failure.
start_servers() {
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display_file" 2>"$xvfb_log" &
    xvfb=$!
    for _ in $(seq 1 400); do
        # The number is complete with its line end.
        [ "$(wc -l <"$display_file")" -ge 1 ] && break
        if ! kill -0 "$xvfb" 2>/dev/null; then failure="Xvfb did not start: $(cat "$xvfb_log")"; return 1; fi
        sleep 0.025
    done
    number=$(tr -dc '0-9' <"$display_file")
    if [ -z "$number" ]; then failure="Xvfb gave no display: $(cat "$xvfb_log")"; return 1; fi
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
    # The server must answer before anything else connects: a server that lost its display to
    # another one starting at the same moment gives up after announcing the number.
    for _ in $(seq 1 400); do
        xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && break
        if ! kill -0 "$xvfb" 2>/dev/null; then failure="Xvfb ended on $DISPLAY: $(cat "$xvfb_log")"; return 1; fi
        sleep 0.025
    done
    [ "$window_manager" = 1 ] || return 0

    openbox --sm-disable >"$openbox_log" 2>&1 &
    openbox_pid=$!
    # openbox announces itself on the root window once it manages the screen.
    for _ in $(seq 1 400); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        if ! kill -0 "$openbox_pid" 2>/dev/null; then
            failure="openbox did not start on $DISPLAY: $(cat "$openbox_log")"
            return 1
        fi
        sleep 0.025
    done
    failure="openbox did not announce itself on $DISPLAY"
    return 1
}

failure=""
started=0
for attempt in 1 2 3; do
    if start_servers; then started=1; break; fi
    echo "attempt $attempt: $failure" >&2
    stop_servers
done
[ "$started" = 1 ] || exit 1
# The pictures a run under the window manager leaves go beside those of the run without one.
if [ "$window_manager" = 1 ]; then export TESSA_ARTEFACTS_SUBFOLDER=window-manager; fi


# Not exec: the traps must stay to stop the servers. The test runs in the foreground and gets
# the terminal's signals itself.
"$@"
status=$?
exit $status
