#!/usr/bin/env bash
# Runs a GUI test program on a private Xvfb of its own, so that test programs running side by
# side never take each other's focus or windows. Xvfb picks a free display itself (-displayfd).
set -u
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 200); do
    [ -s "$display_file" ] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then echo "Xvfb did not start" >&2; exit 1; fi
    sleep 0.05
done
number=$(tr -dc '0-9' <"$display_file")
rm -f "$display_file"
if [ -z "$number" ]; then echo "Xvfb gave no display" >&2; kill "$xvfb"; exit 1; fi
export DISPLAY=":$number"
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
