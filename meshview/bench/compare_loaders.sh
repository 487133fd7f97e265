#!/usr/bin/env bash
# Generates large test meshes and times bench_meshload side by side with admesh and assimp on
# the same files, with peak memory, and prints the ratios.
#
#   compare_loaders.sh [BUILD_FOLDER] [TRIANGLES] [WORK_FOLDER]
#
# BUILD_FOLDER holds meshview/bench_meshload and meshview/make_test_meshes (default
# build-mesh beside this repository's root), TRIANGLES defaults to 2000000.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-mesh}
triangles=${2:-2000000}
work=${3:-$(mktemp -d "${TMPDIR:-/tmp}/meshload.XXXXXX")}
bench=$build/meshview/bench_meshload
make=$build/meshview/make_test_meshes
[ -x "$bench" ] && [ -x "$make" ] || { echo "build bench_meshload and make_test_meshes first" >&2; exit 1; }

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
missing=()
command -v admesh >/dev/null || missing+=(admesh)
command -v assimp >/dev/null || missing+=(assimp-utils)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

echo "== generating about $triangles triangles in $work"
"$make" "$work" "$triangles"
ls -l "$work"

# Runs a command three times and keeps the fastest wall time and its peak memory (kB).
best() {
    local best_time="" best_rss="" out
    for _ in 1 2 3; do
        out=$(/usr/bin/time -f "TIME %e %M" "$@" 2>&1 >/dev/null | grep '^TIME')
        local t r
        t=$(echo "$out" | awk '{print $2}')
        r=$(echo "$out" | awk '{print $3}')
        if [ -z "$best_time" ] || awk "BEGIN{exit !($t < $best_time)}"; then best_time=$t; best_rss=$r; fi
    done
    echo "$best_time $best_rss"
}

echo "== our summary lines"
for f in torus_binary.stl torus_ascii.stl torus.obj torus.rsm; do
    printf '%-18s ' "$f"; "$bench" "$work/$f" | tail -1
done

read -r ours_bin ours_bin_rss < <(best "$bench" "$work/torus_binary.stl")
read -r admesh_bin admesh_rss < <(best admesh -e "$work/torus_binary.stl")
read -r ours_ascii ours_ascii_rss < <(best "$bench" "$work/torus_ascii.stl")
read -r assimp_ascii assimp_rss < <(best assimp info "$work/torus_ascii.stl" -r)
binary_size=$(stat -c %s "$work/torus_binary.stl")

echo "== binary STL: bench_meshload vs admesh -e"
printf 'bench_meshload %6.2f s  %7d kB\nadmesh -e      %6.2f s  %7d kB\n' "$ours_bin" "$ours_bin_rss" "$admesh_bin" "$admesh_rss"
awk -v a="$admesh_bin" -v b="$ours_bin" 'BEGIN{printf "speed ratio admesh/ours: %.2fx (goal >= 3)\n", a/b}'
awk -v r="$ours_bin_rss" -v s="$binary_size" 'BEGIN{printf "memory / binary file size: %.2f (goal <= 3)\n", r*1024/s}'
echo "== ASCII STL: bench_meshload vs assimp info -r"
printf 'bench_meshload %6.2f s  %7d kB\nassimp info -r %6.2f s  %7d kB\n' "$ours_ascii" "$ours_ascii_rss" "$assimp_ascii" "$assimp_rss"
awk -v a="$assimp_ascii" -v b="$ours_ascii" 'BEGIN{printf "speed ratio assimp/ours: %.2fx (goal >= 2)\n", a/b}'
