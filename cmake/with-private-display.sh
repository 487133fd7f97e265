#!/usr/bin/env bash
# Runs a GUI test program on a private Xvfb of its own, so that test programs running side by
# side never take each other's focus or windows. Xvfb picks a free display itself (-displayfd).
# This is the only place where tests get a display; the server (and the window manager) end
# with the test, however it ends.
#
#   with-private-display.sh [--window-manager] [--screen WxH] [--monitors SPEC] [--]
#                           PROGRAM [ARGUMENTS...]
#
# TESSA_WINDOW_MANAGER=1 in the environment runs openbox for every program, as on a desktop.
# --screen gives the screen's size (1600x1200 unless said); --monitors splits the screen into
# monitors as a desktop with several of them has them (RandR monitors, which the toolkit and the
# window manager take as such): "1920x1080+0+0,*1280x1024+1920+0" is a monitor at the left and
# the primary one (marked "*") right of it; the screen is then as large as all of them.
set -u
window_manager=${TESSA_WINDOW_MANAGER:-0}
screen_size=1600x1200
monitor_spec=""
while [ $# -gt 0 ]; do
    case "$1" in
        --window-manager) window_manager=1; shift ;;
        --screen) screen_size=$2; shift 2 ;;
        --monitors) monitor_spec=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done

# The screen holds every monitor.
if [ -n "$monitor_spec" ]; then
    width=0
    height=0
    IFS=, read -r -a monitor_list <<<"$monitor_spec"
    for monitor in "${monitor_list[@]}"; do
        monitor=${monitor#\*}
        if ! [[ "$monitor" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
            echo "with-private-display.sh: a monitor is WxH+X+Y, not $monitor" >&2
            exit 2
        fi
        right=$((BASH_REMATCH[1] + BASH_REMATCH[3]))
        bottom=$((BASH_REMATCH[2] + BASH_REMATCH[4]))
        [ "$right" -gt "$width" ] && width=$right
        [ "$bottom" -gt "$height" ] && height=$bottom
    done
    screen_size=${width}x${height}
fi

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

# The monitors of --monitors on the screen of $DISPLAY. The primary one takes the screen's one
# output, so that the server's own monitor of the whole screen gives way to them.
split_into_monitors() {
    if ! command -v xrandr >/dev/null; then
        failure="xrandr is needed for monitors (package x11-xserver-utils)"
        return 1
    fi
    local index=0 count=0 monitor name output geometry
    for monitor in "${monitor_list[@]}"; do
        index=$((index + 1))
        name="M$index"
        output=none
        if [ "${monitor#\*}" != "$monitor" ]; then
            monitor=${monitor#\*}
            name="*M$index"
            output=screen
        fi
        [[ "$monitor" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
        # Sizes in millimetres at 96 pixels per inch.
        geometry="${BASH_REMATCH[1]}/$((BASH_REMATCH[1] * 254 / 960))x${BASH_REMATCH[2]}/$((BASH_REMATCH[2] * 254 / 960))+${BASH_REMATCH[3]}+${BASH_REMATCH[4]}"
        if ! xrandr --setmonitor "$name" "$geometry" "$output" >/dev/null 2>&1; then
            failure="xrandr could not make monitor $name $geometry on $DISPLAY"
            return 1
        fi
        count=$((count + 1))
    done
    if [ "$(xrandr --listmonitors 2>/dev/null | head -n 1)" != "Monitors: $count" ]; then
        failure="$DISPLAY does not show the $count monitors: $(xrandr --listmonitors 2>&1)"
        return 1
    fi
}

# One attempt at a display (and its window manager). Fails with the reason in $failure.
start_servers() {
    : >"$display_file"
    # -noreset: the server keeps its monitors when its last client leaves (it would start afresh).
    Xvfb -displayfd 3 -screen 0 "${screen_size}x24" -nolisten tcp -noreset \
        3>"$display_file" 2>"$xvfb_log" &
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
    if [ -n "$monitor_spec" ] && ! split_into_monitors; then return 1; fi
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
