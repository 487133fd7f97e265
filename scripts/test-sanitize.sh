#!/usr/bin/env bash
# Builds the suite with AddressSanitizer and UBSan in build-sanitize/ (beside the normal build, which
# it leaves alone) and runs every test program there. A sanitizer report ends the program that
# made it, so it fails its test. Leaks are not reported: Qt, fontconfig and Mesa keep allocations
# until the process ends. Extra arguments go to ctest.
TESSA_BUILD=${TESSA_BUILD:-$(cd "$(dirname "$0")/.." && pwd)/build-sanitize}
TESSA_CMAKE_OPTIONS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSA_DEBUG_INFO=LINES -DTESSA_COMPONENTS= -DTESSA_SANITIZE=ON"
source "$(dirname "$0")/common.sh"
tessa_install_packages
tessa_phase_done "packages"
tessa_build
tessa_phase_done "build"

echo "== tests (sanitizers)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
cd "$TESSA_BUILD"
ctest --output-on-failure -j "$(tessa_jobs)" "$@"
tessa_phase_done "tests"
