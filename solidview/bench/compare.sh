#!/usr/bin/env bash
# Runs Meshflip's conversion (bench_meshflip) side by side with admesh and assimp on the same large
# ASCII STL file and prints the times and the ratios.
#
#   compare.sh [FILE.stl]                 an existing file
#   compare.sh --facets 2e6 --style e     a generated torus (make_stl.py), kept in $WORK
#
# Environment: BENCH_MESHFLIP (the bench_meshflip program; default: the build folder's),
# WORK (where generated files go; default: $TMPDIR or /tmp), REPEAT (runs per tool, the best
# counts; default 3).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bench=${BENCH_MESHFLIP:-$root/build/solidview/bench_meshflip}
work=${WORK:-${TMPDIR:-/tmp}}
repeat=${REPEAT:-3}
facets=2e6
style=e
file=
while [ $# -gt 0 ]; do
    case $1 in
        --facets) facets=$2; shift 2 ;;
        --style) style=$2; shift 2 ;;
        -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
        *) file=$1; shift ;;
    esac
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
missing=()
command -v admesh >/dev/null || missing+=(admesh)
command -v assimp >/dev/null || missing+=(assimp-utils)
if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ -x "$bench" ] || { echo "no bench_meshflip at $bench (set BENCH_MESHFLIP)"; exit 1; }

if [ -z "$file" ]; then
    file=$work/meshflip-bench-$facets-$style.stl
    if [ ! -f "$file" ]; then
        echo "== generating $file"
        /usr/bin/python3 "$here/make_stl.py" "$file" "$facets" --style "$style"
    fi
fi
echo "== $file: $(du -h "$file" | cut -f1)"
cat "$file" >/dev/null  # every tool reads it from the page cache

# Best wall-clock time of $repeat runs of a command and the processor time (user + system) of
# that run, in seconds: "wall cpu". Processor time tells more when the machine is busy.
best_time() {
    local best= bestCpu= line wall cpu
    for _ in $(seq "$repeat"); do
        line=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 ) ||
            { echo "failed: $*" >&2; return 1; }
        wall=$(echo "$line" | awk '{ print $1 }')
        cpu=$(echo "$line" | awk '{ print $2 + $3 }')
        if [ -z "$best" ] || awk -v t="$wall" -v b="$best" 'BEGIN { exit !(t < b) }'; then
            best=$wall
            bestCpu=$cpu
        fi
    done
    echo "$best $bestCpu"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
"$bench" "$file"
read -r meshflip meshflipCpu < <(best_time "$bench" "$file")
read -r admesh admeshCpu < <(best_time admesh -c "$file")
read -r assimp assimpCpu < <(best_time assimp info "$file" -r)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %8s s wall %8s s cpu\n' meshflip "$meshflip" "$meshflipCpu"
printf '%-10s %8s s wall %8s s cpu   ratio %sx wall, %sx cpu\n' admesh "$admesh" "$admeshCpu" \
    "$(ratio "$admesh" "$meshflip")" "$(ratio "$admeshCpu" "$meshflipCpu")"
printf '%-10s %8s s wall %8s s cpu   ratio %sx wall, %sx cpu\n' "assimp -r" "$assimp" "$assimpCpu" \
    "$(ratio "$assimp" "$meshflip")" "$(ratio "$assimpCpu" "$meshflipCpu")"
