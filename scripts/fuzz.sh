#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs each for N seconds,
# as many side by side as there are jobs (scripts/common.sh).
source "$(dirname "$0")/common.sh"
seconds=${1:-5}
fuzz_build=$TESSA_ROOT/build-fuzz
if [ ! -f "$fuzz_build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$TESSA_ROOT" -B "$fuzz_build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSA_DEBUG_INFO=LINES -DTESSA_FUZZ=ON >/dev/null
fi
cmake --build "$fuzz_build" -j "$(tessa_jobs)" --target tessa_fuzzers >"$fuzz_build/build.log" 2>&1 || { tail -50 "$fuzz_build/build.log"; exit 1; }
tessa_phase_done "fuzz build"
[ -s "$fuzz_build/fuzzers.txt" ] || { echo "no fuzz targets"; exit 0; }

# One target: its findings and log in .fuzz/<name>; the exit status says whether it found any.
fuzz_one() {
    local name=$1 program=$2 corpus=$3 work=$TESSA_ROOT/.fuzz/$1
    mkdir -p "$work"
    local dirs=("$work")
    [ -n "$corpus" ] && [ -d "$corpus" ] && dirs+=("$corpus")
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/" "${dirs[@]}" >"$work/log.txt" 2>&1
}

failed=0
running=()
names=()
# Waits for the oldest target still running and reports it.
finish_oldest() {
    local name=${names[0]}
    if wait "${running[0]}"; then
        echo "fuzz $name: ok ($(grep -c '' "$TESSA_ROOT/.fuzz/$name/log.txt") log lines)"
    else
        echo "fuzz $name: FAILED"; tail -40 "$TESSA_ROOT/.fuzz/$name/log.txt"; failed=1
    fi
    running=("${running[@]:1}")
    names=("${names[@]:1}")
}
while IFS='|' read -r name program corpus; do
    [ -n "$name" ] || continue
    [ ${#running[@]} -ge "$(tessa_jobs)" ] && finish_oldest
    fuzz_one "$name" "$program" "$corpus" &
    running+=($!)
    names+=("$name")
done <"$fuzz_build/fuzzers.txt"
while [ ${#running[@]} -gt 0 ]; do finish_oldest; done
tessa_phase_done "fuzzing"
exit $failed
