#!/usr/bin/env bash
# The exchange's zip against Info-ZIP's `zip -1 -r -q` on the same folder, warm cache, median of
# three runs each. Usage: compare_zip.sh BENCH_PROGRAM [FOLDER]
# Without FOLDER a 1 GB folder is generated (make_folder.py) under $TMPDIR and removed after.
set -euo pipefail
bench=${1:?usage: compare_zip.sh BENCH_PROGRAM [FOLDER]}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tessa-bench-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT
folder=${2:-}
if [ -z "$folder" ]; then
    folder=$work/exchange
    /usr/bin/python3 "$here/make_folder.py" "$folder" >/dev/null
fi
cat $(find "$folder" -type f) >/dev/null  # warm cache

median() { sort -g | sed -n 2p; }
ours=() ; zips=()
for run in 1 2 3; do
    line=$("$bench" "$folder" "$work/ours.zip")
    ours+=("$line")
    rm -f "$work/info.zip"
    start=$(date +%s.%N)
    (cd "$folder" && zip -1 -r -q "$work/info.zip" .)
    end=$(date +%s.%N)
    zips+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
done
value() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
our_seconds=$(for l in "${ours[@]}"; do echo "$l" | value seconds; done | median)
zip_seconds=$(printf '%s\n' "${zips[@]}" | median)
last=${ours[2]}
our_bytes=$(echo "$last" | value zip_bytes)
zip_bytes=$(stat -c %s "$work/info.zip")
echo "nproc=$(nproc) load=\"$(uptime | sed 's/.*load average: //')\""
echo "ours: $last"
echo "zip -1: seconds=$zip_seconds zip_bytes=$zip_bytes"
echo "time_ratio=$(awk -v a="$our_seconds" -v b="$zip_seconds" 'BEGIN { printf "%.3f", a / b }') (ours $our_seconds s, median of three)"
echo "zip_bytes_ratio=$(awk -v a="$our_bytes" -v b="$zip_bytes" 'BEGIN { printf "%.4f", a / b }')"
echo "max_rss_mb=$(for l in "${ours[@]}"; do echo "$l" | value max_rss_mb; done | sort -g | tail -1)"
