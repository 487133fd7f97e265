#!/usr/bin/env bash
# Makes parts of 0.1M to 2M triangles (a torus and a sphere of make_stl.py), converts each with
# Meshflip, runs bench_solidscope on it under Xvfb and admesh -e on the same mesh as binary STL
# (made by Meshpress), and prints the figures with the machine's load average.
#
#   bench_solidscope.sh [SIZES...]        default: 1e5 5e5 1e6 2e6
#
# Environment: BUILD (the build folder; default: the worktree's build), WORK (where generated
# files go; default: $TMPDIR or /tmp), SHAPES (default: "torus sphere").
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/build}
work=${WORK:-${TMPDIR:-/tmp}}/bench_solidscope
shapes=${SHAPES:-torus sphere}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1e5 5e5 1e6 2e6)
for program in bench_solidscope Meshflip Meshpress; do
    [ -x "$build/solidview/$program" ] || { echo "no $program in $build/solidview"; exit 1; }
done
command -v admesh >/dev/null || { echo "admesh is missing (Debian package admesh)"; exit 1; }
mkdir -p "$work"
# The converters leave their status in a registry store: a private one.
export TESSA_REGISTRY=$work/registry.db

# Wall-clock and processor time of a command, in milliseconds: "wall cpu".
timed() {
    local line
    line=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 ) || { echo "failed: $*" >&2; return 1; }
    echo "$line" | awk '{ printf "%.0f %.0f\n", $1 * 1000, ($2 + $3) * 1000 }'
}

for shape in $shapes; do
    for size in "${sizes[@]}"; do
        name=$shape-$size
        if [ ! -f "$work/$name.vzk3d" ] || [ ! -f "$work/$name.stl.bin/$name.stl" ]; then
            /usr/bin/python3 "$here/make_stl.py" "$work/$name.ascii.stl" "$size" --shape "$shape"
            mkdir -p "$work/$name.stl.bin" "$work/tmp"
            cp "$work/$name.ascii.stl" "$work/$name.stl"
            "$build/solidview/Meshpress" "$work/$name.stl" "$work/tmp" "$work/$name.stl.bin"
            cp "$work/$name.ascii.stl" "$work/$name.stl"
            "$build/solidview/Meshflip" "$work/$name.stl" "$work/tmp" "$work"
            rm -f "$work/$name.ascii.stl"
        fi
        echo "== $name: load average $(cut -d' ' -f1-3 /proc/loadavg)"
        read -r admeshMs admeshCpu < <(timed admesh -e "$work/$name.stl.bin/$name.stl")
        echo "admesh_ms=$admeshMs (processor $admeshCpu ms)"
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
            "$build/solidview/bench_solidscope" "$work/$name.vzk3d" 2>/dev/null
    done
done
