#!/usr/bin/env bash
# Generates large test meshes and times bench_meshload side by side with admesh and assimp on
# the same files (three rounds, medians), with processor time and peak memory, and prints the
# ratios and the machine's load.
#
#   compare_loaders.sh [BUILD_FOLDER] [TRIANGLES] [WORK_FOLDER]
#
# BUILD_FOLDER holds meshview/bench_meshload and meshview/make_test_meshes (default
# build-mesh beside this repository's root), TRIANGLES defaults to 2000000. With BASELINE set to
# another bench_meshload (an earlier build), that one runs in every round too, beside ours.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-mesh}
triangles=${2:-2000000}
work=${3:-$(mktemp -d "${TMPDIR:-/tmp}/meshload.XXXXXX")}
bench=$build/meshview/bench_meshload
make=$build/meshview/make_test_meshes
baseline=${BASELINE:-}
[ -x "$bench" ] && [ -x "$make" ] || { echo "build bench_meshload and make_test_meshes first" >&2; exit 1; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "BASELINE is no program: $baseline" >&2; exit 1; }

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
sync  # the fresh files are written out before the timed runs, not while they run
ls -l "$work"

# Wall seconds, processor seconds (user + system) and peak kB of one run of a command.
measure() {
    /usr/bin/time -f "TIME %e %U %S %M" "$@" 2>&1 >/dev/null | grep '^TIME' |
        awk '{printf "%s %.2f %s", $2, $3 + $4, $5}'
}

# Runs ours (and the baseline) and the other loader one after the other, three rounds, so that
# all meet the same load; prints per loader the median wall time, processor time (user + system)
# and peak memory, and the median of the rounds' speed ratios.
#   compare LABEL OTHER_NAME FILE -- OTHER_COMMAND...
compare() {
    local label=$1 other=$2 file=$3
    shift 4
    local rounds=() line
    for _ in 1 2 3; do
        line="$(measure "$bench" "$file") $(measure "$@")"
        [ -z "$baseline" ] || line+=" $(measure "$baseline" "$file")"
        rounds+=("$line")
    done
    printf '%s\n' "${rounds[@]}" | awk -v label="$label" -v other="$other" -v size="$(stat -c %s "$file")" '
        function median(a, n,   i, j, t) {
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return a[int((n + 1) / 2)]
        }
        { ow[NR] = $1; oc[NR] = $2; om[NR] = $3; tw[NR] = $4; tc[NR] = $5; tm[NR] = $6; r[NR] = $4 / $1
          if (NF >= 9) { bw[NR] = $7; bc[NR] = $8; bm[NR] = $9; br[NR] = $4 / $7; bo[NR] = $7 / $1 } }
        END {
            printf "== %s\n", label
            printf "bench_meshload  wall %6.2f s  cpu %6.2f s  peak %7d kB (%.2fx the file)\n", median(ow, NR), median(oc, NR), median(om, NR), median(om, NR) * 1024 / size
            if (length(bw)) printf "baseline        wall %6.2f s  cpu %6.2f s  peak %7d kB (%.2fx the file)\n", median(bw, NR), median(bc, NR), median(bm, NR), median(bm, NR) * 1024 / size
            printf "%-15s wall %6.2f s  cpu %6.2f s  peak %7d kB\n", other, median(tw, NR), median(tc, NR), median(tm, NR)
            printf "speed ratio %s / ours: %.2fx (median of the rounds)\n", other, median(r, NR)
            if (length(bw)) printf "speed ratio %s / baseline: %.2fx; baseline / ours: %.2fx\n", other, median(br, NR), median(bo, NR)
        }'
}

echo "== our summary lines"
for f in torus_binary.stl torus_ascii.stl torus.obj torus.rsm; do
    printf '%-18s ' "$f"; "$bench" "$work/$f" | tail -1
    [ -z "$baseline" ] || { printf '%-18s ' "  (baseline)"; "$baseline" "$work/$f" | tail -1; }
done

echo "load before: $(cat /proc/loadavg)"
compare "binary STL: bench_meshload vs admesh -e (goal >= 5x, peak <= 2.5x the file)" "admesh -e" \
    "$work/torus_binary.stl" -- admesh -e "$work/torus_binary.stl"
compare "ASCII STL: bench_meshload vs assimp info -r (goal >= 10x)" "assimp info -r" \
    "$work/torus_ascii.stl" -- assimp info "$work/torus_ascii.stl" -r
echo "load after: $(cat /proc/loadavg)"
