# Shared by run.sh and test.sh: install what is missing, configure, build and stage.
# Sourced, not run. Every step is idempotent and quick when nothing changed.
set -euo pipefail

TESSA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TESSA_BUILD=${TESSA_BUILD:-$TESSA_ROOT/build}
TESSA_STAGE=${TESSA_STAGE:-$TESSA_ROOT/dist/Tessa}
export CCACHE_BASEDIR=$TESSA_ROOT
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

tessa_jobs() {
    nproc 2>/dev/null || echo 2
}

tessa_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

tessa_install_packages() {
    local wanted missing=()
    wanted=$(grep -v '^#' "$TESSA_ROOT/scripts/packages.txt" | grep -v '^$')
    for pkg in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "== installing ${missing[*]}"
        tessa_as_root apt-get update -qq
        tessa_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

tessa_build() {
    if [ ! -f "$TESSA_BUILD/build.ninja" ]; then
        cmake -S "$TESSA_ROOT" -B "$TESSA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$TESSA_BUILD" -j "$(tessa_jobs)"
}

tessa_stage() {
    mkdir -p "$TESSA_STAGE"
    cmake --install "$TESSA_BUILD" --prefix "$TESSA_STAGE" >/dev/null
    echo "== staged into $TESSA_STAGE"
}
