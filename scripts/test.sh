#!/usr/bin/env bash
# Sets up the suite and runs every test: format check, all ctest programs (each GUI test program
# on an X server of its own, which its CTest wrapper starts), then every fuzz target for a few
# seconds. Extra arguments go to ctest.
source "$(dirname "$0")/common.sh"
tessa_install_packages
tessa_phase_done "packages"
tessa_build
tessa_phase_done "build"
tessa_stage

echo "== format check"
cd "$TESSA_ROOT"
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror

echo "== layer check"
python3 "$TESSA_ROOT/scripts/check_layers.py"

echo "== tests"
# Pictures of the spreadsheet outputs, drawn by the tests that write them (testing/sheet_picture);
# said first, so that a failed run points at them too.
echo "PNG pictures of the spreadsheet outputs go to ${TESSA_ARTEFACTS:-$TESSA_BUILD/artefacts}"
cd "$TESSA_BUILD"
ctest --output-on-failure -j "$(tessa_jobs)" --timeout 600 "$@"

tessa_phase_done "tests"

echo "== fuzzers"
"$TESSA_ROOT/scripts/fuzz.sh" "${TESSA_FUZZ_SECONDS:-5}"
