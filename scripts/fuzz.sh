#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs each for N seconds.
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

failed=0
while IFS='|' read -r name program corpus; do
    [ -n "$name" ] || continue
    work=$TESSA_ROOT/.fuzz/$name
    mkdir -p "$work"
    dirs=("$work")
    [ -n "$corpus" ] && [ -d "$corpus" ] && dirs+=("$corpus")
    if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$work/" "${dirs[@]}" >"$work/log.txt" 2>&1; then
        echo "fuzz $name: ok ($(grep -c '' "$work/log.txt") log lines)"
    else
        echo "fuzz $name: FAILED"; tail -40 "$work/log.txt"; failed=1
    fi
done <"$fuzz_build/fuzzers.txt"
tessa_phase_done "fuzzing"
exit $failed
