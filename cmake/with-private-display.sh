#!/usr/bin/env bash
# Runs a GUI test program on a private Xvfb of its own, so that test programs running side by
# side never take each other's focus or windows. Xvfb picks a free display itself (-displayfd).
# This is the only place where tests get a display; the server (and the window manager) end
# with the test, however it ends.
#
#   with-private-display.sh [--window-manager] [--] PROGRAM [ARGUMENTS...]
set -u
window_manager=0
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
openbox_log=$(mktemp)
cleanup() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -f "$display_file" "$openbox_log"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 400); do
    # The number is complete with its line end.
    [ "$(wc -l <"$display_file")" -ge 1 ] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then echo "Xvfb did not start" >&2; exit 1; fi
    sleep 0.025
done
number=$(tr -dc '0-9' <"$display_file")
if [ -z "$number" ]; then echo "Xvfb gave no display" >&2; exit 1; fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

if [ "$window_manager" = 1 ]; then
    openbox --sm-disable >"$openbox_log" 2>&1 &
    openbox_pid=$!
    # openbox announces itself on the root window once it manages the screen.
    for _ in $(seq 1 400); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        if ! kill -0 "$openbox_pid" 2>/dev/null; then echo "openbox did not start:" >&2; cat "$openbox_log" >&2; exit 1; fi
        sleep 0.025
    done
fi

# Not exec: the traps must stay to stop the servers. The test runs in the foreground and gets
# the terminal's signals itself.
"$@"
status=$?
exit $status
