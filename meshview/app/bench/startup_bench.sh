#!/usr/bin/env bash
# Times `FacetraViewer file.stl` from exec to the first complete frame of the mesh (median of 5)
# and, in the same run, the floor it is measured against: the empty start to its first frame,
# plus bench_meshload on the file, plus bench_render's baseline first frame (medians of 5, 5, 3).
# Run it under an X server of its own:
#   cmake/with-private-display.sh -- meshview/app/bench/startup_bench.sh [BUILD_FOLDER] [TRIANGLES]
# BUILD_FOLDER holds meshview/FacetraViewer, bench_meshload, bench_render and make_test_meshes
# (default: build beside this repository's root); TRIANGLES defaults to 2000000.
# Last line: start_to_first_frame=S floor=F ratio=R
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build}
triangles=${2:-2000000}
work=$(mktemp -d "${TMPDIR:-/tmp}/facetra-start.XXXXXX")
trap 'rm -rf "$work"' EXIT
for program in FacetraViewer bench_meshload bench_render make_test_meshes; do
    [ -x "$build/meshview/$program" ] || { echo "build meshview/$program first" >&2; exit 1; }
done
"$build/meshview/make_test_meshes" "$work" "$triangles" >/dev/null
mesh=$work/torus_binary.stl

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One start of the viewer, quitting after its first complete frame; prints the seconds.
start_once() {
    local store=$work/registry-$RANDOM.db t0 t1
    t0=$(now)
    TESSA_REGISTRY=$store TESSA_FACETRA_QUIT_AFTER_FIRST_FRAME=1 \
        "$build/meshview/FacetraViewer" "$@" >/dev/null 2>&1
    t1=$(now)
    rm -f "$store"
    echo "$t1 - $t0" | bc -l
}

start=$(for _ in 1 2 3 4 5; do start_once "$mesh"; done | median)
empty=$(for _ in 1 2 3 4 5; do start_once; done | median)
load=$(for _ in 1 2 3 4 5; do
    "$build/meshview/bench_meshload" "$mesh" | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p'
done | median)
base=$(for _ in 1 2 3; do
    "$build/meshview/bench_render" "$mesh" | tail -1 | sed -n 's/.*base_first=\([0-9.]*\).*/\1/p'
done | median)
floor=$(echo "$empty + $load + $base" | bc -l)
echo "empty_start=$empty meshload=$load base_first_frame=$base"
echo "load_average=$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'start_to_first_frame=%.3f floor=%.3f ratio=%.2f\n' "$start" "$floor" \
    "$(echo "$start / $floor" | bc -l)"
