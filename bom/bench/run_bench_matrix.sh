#!/usr/bin/env bash
# Generates ten family members of 5,000 single-level rows (70% of the parts shared) and runs
# bench_matrix on them three times, printing each run's result line and the machine's load.
# Usage: bom/bench/run_bench_matrix.sh [BUILD_FOLDER]   (default: build beside this script's root)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TESSA_REGISTRY=$work/registry.db   # the default container password
"$build/bom/generator/bom_generate" --family "$work" 10 5000
members=()
for m in $(seq 1 10); do members+=("$work/M$m.bom"); done
for run in 1 2 3; do
    echo "load: $(cat /proc/loadavg)"
    "$build/bom/bench/bench_matrix" "${members[@]}"
done
