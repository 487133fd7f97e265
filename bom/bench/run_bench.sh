#!/usr/bin/env bash
# Runs bench_bom on generated export folders of 1k, 10k and 100k records and on 100k records in
# which one line repeats 10,000 times, then saves and opens a
# container with 500 pictures beside Info-ZIP's "zip -1 -P" on the same folder.
# Usage: bom/bench/run_bench.sh [BUILD_FOLDER]   (default: build-bom beside this repository's root)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bom}
generate=$build/bom/generator/bom_generate
bench=$build/bom/bench/bench_bom
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TESSA_REGISTRY=$work/registry.db   # the default container password

for records in 1000 10000 100000; do
    "$generate" "$work/export$records" "$records" 0 taldor
    echo "== $records records"
    "$bench" "$work/export$records"
done

# One product line standing 10,000 times in a row must cost no more than 10,000 distinct records.
"$generate" --repeat 10000 "$work/repeat10000" 100000 0 taldor
echo "== 100000 records, one line 10000 times"
"$bench" "$work/repeat10000"

echo "== container with 500 pictures"
"$generate" "$work/pictures" 6000 500 velmora
"$bench" --container "$work/pictures" "$work/pictures.bom"
nanoseconds=999999999999
for run in 1 2 3; do   # the best of three, as bench_bom reports
    rm -f "$work/infozip.zip"
    start=$(date +%s%N)
    (cd "$work/pictures" && zip -q -1 -P QRVm "$work/infozip.zip" ./*)
    end=$(date +%s%N)
    if ((end - start < nanoseconds)); then nanoseconds=$((end - start)); fi
done
printf 'zip_-1_-P_seconds=%d.%04d bytes=%s\n' $((nanoseconds / 1000000000)) \
    $((nanoseconds % 1000000000 / 100000)) "$(stat -c %s "$work/infozip.zip")"
