#!/usr/bin/env bash
# Runs every test program as it must pass on a machine that is in use: while programs named like
# the suite's run from a folder of their own, and while a second full test run works in another
# build folder. Both runs must pass, and the stand-ins must still run after them (no test may end
# a process it did not start), ROUNDS times in a row (default 3).
#
#   scripts/test-alongside.sh [ROUNDS]
#
# TESSA_JOBS: jobs of the build and of each of the two test runs (default: half the cores).
# TESSA_SECOND_BUILD: the second build folder (default build-alongside beside build).
source "$(dirname "$0")/common.sh"
rounds=${1:-3}
export TESSA_JOBS=${TESSA_JOBS:-$(( ($(nproc) + 1) / 2 ))}
second_build=${TESSA_SECOND_BUILD:-$TESSA_BUILD-alongside}

tessa_build
TESSA_BUILD=$second_build tessa_build
tessa_phase_done "builds"

# The stand-ins: copies of sleep under the suite's program names, in a folder of this script's
# own, ended by the ids this script started.
standins=$(mktemp -d "${TMPDIR:-/tmp}/tessa-standins-XXXXXX")
standin_pids=()
stop_standins() {
    for pid in "${standin_pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
    standin_pids=()
}
cleanup() {
    stop_standins
    rm -rf "$standins"
}
trap cleanup EXIT
names=(Strukton FacetraViewer Paperella Solidscope TessaSetup Tessa cnext)
for name in "${names[@]}"; do cp /bin/sleep "$standins/$name"; done

logs=$TESSA_BUILD/alongside-logs
mkdir -p "$logs"
failed=0
for round in $(seq 1 "$rounds"); do
    for name in "${names[@]}"; do
        "$standins/$name" 100000 &
        standin_pids+=($!)
    done
    (cd "$TESSA_BUILD" && ctest -j "$TESSA_JOBS" --timeout 600 --output-on-failure) \
        >"$logs/round$round-first.txt" 2>&1 &
    first=$!
    (cd "$second_build" && ctest -j "$TESSA_JOBS" --timeout 600 --output-on-failure) \
        >"$logs/round$round-second.txt" 2>&1 &
    second=$!
    # A failed run is reported with its round, not an end of this script (set -e).
    first_status=0; wait "$first" || first_status=$?
    second_status=0; wait "$second" || second_status=$?

    ended=()
    for i in "${!standin_pids[@]}"; do
        kill -0 "${standin_pids[$i]}" 2>/dev/null || ended+=("${names[$i]}")
    done
    stop_standins
    echo "== round $round"
    for run in first second; do
        echo "   $run run: $(grep -E '^[0-9]+% tests passed' "$logs/round$round-$run.txt" || echo 'no summary')"
        grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|Subprocess|Not Run|SEGFAULT|Exception)' \
            "$logs/round$round-$run.txt" | sed 's/^/     /' || true
    done
    if [ ${#ended[@]} -gt 0 ]; then echo "   ended by a test: ${ended[*]}"; fi
    if [ "$first_status" != 0 ] || [ "$second_status" != 0 ] || [ ${#ended[@]} -gt 0 ]; then
        failed=1
    fi
    tessa_phase_done "round $round"
done
echo "== logs in $logs"
[ "$failed" = 0 ] && echo "== all $rounds rounds passed" || echo "== FAILED"
exit $failed
