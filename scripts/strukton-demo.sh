#!/usr/bin/env bash
# Shows Strukton on a generated bill of materials, as the BOM macro starts it after an export:
# writes an export folder with bom_generate and starts Strukton on it with "macrostart".
#   scripts/strukton-demo.sh [RECORDS [PICTURES]]     (default: 300 records, 60 pictures)
# Builds what it needs in $TESSA_BUILD (default: build/). Settings, the temporary folder and the
# application-data folder are its own and are removed when Strukton ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSA_BUILD:-$root/build}
records=${1:-300}
pictures=${2:-60}
if [ -z "${DISPLAY:-}" ]; then
    echo "strukton-demo: no display (set DISPLAY)" >&2
    exit 1
fi
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSA_COMPONENTS=bom
fi
cmake --build "$build" --target bom_generate Strukton >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TESSA_REGISTRY=$work/registry.db TEMP=$work XDG_DATA_HOME=$work/data
"$build/bom/generator/bom_generate" "$work/-BOMtemp" "$records" "$pictures"
"$build/bom/app/Strukton" "$work/-BOMtemp/Strukton.dat" macrostart
