# Shared by run.sh and test.sh: install what is missing, configure, build and stage.
# Sourced, not run. Every step is idempotent and quick when nothing changed.
set -euo pipefail

TESSA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TESSA_BUILD=${TESSA_BUILD:-$TESSA_ROOT/build}
TESSA_STAGE=${TESSA_STAGE:-$TESSA_ROOT/dist/Tessa}
export CCACHE_BASEDIR=$TESSA_ROOT
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

# Prints how long the phase that ends now took (since the last call), so that a log shows where
# the time goes.
# Processor time (user + system) is given beside the wall-clock time: on a busy machine it is
# the steadier figure. `times` runs in this shell itself: a subshell would know no children.
tessa_phase_start=$SECONDS
tessa_phase_cpu=0
tessa_phase_done() {
    local file cpu
    file=$(mktemp)
    times >"$file"
    cpu=$(tail -n 1 "$file" | awk '{ split($1, u, "m"); split($2, s, "m");
                                    printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
    rm -f "$file"
    echo "== $1: $((SECONDS - tessa_phase_start)) s, processor $((cpu - tessa_phase_cpu)) s"
    tessa_phase_start=$SECONDS
    tessa_phase_cpu=$cpu
}

# TESSA_JOBS when set (a machine shared with others), else every core.
tessa_jobs() {
    echo "${TESSA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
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

# The build folder's options; a folder configured with other ones (say a partial or sanitizer
# build) is configured again with these.
TESSA_CMAKE_OPTIONS=${TESSA_CMAKE_OPTIONS:-"-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSA_DEBUG_INFO=LINES -DTESSA_COMPONENTS= -DTESSA_SANITIZE=OFF"}

tessa_build() {
    local options_file="$TESSA_BUILD/.tessa-options"
    if [ ! -f "$TESSA_BUILD/build.ninja" ] || [ "$(cat "$options_file" 2>/dev/null)" != "$TESSA_CMAKE_OPTIONS" ]; then
        # shellcheck disable=SC2086 # the options are words
        cmake -S "$TESSA_ROOT" -B "$TESSA_BUILD" -G Ninja $TESSA_CMAKE_OPTIONS
        printf '%s' "$TESSA_CMAKE_OPTIONS" >"$options_file"
    fi
    # One job more than there are cores: while a job links or waits for the disk, another
    # compiles.
    cmake --build "$TESSA_BUILD" -j "$(($(tessa_jobs) + 1))"
}

# Installs into the staging folder and removes what an earlier staging installed that this one
# no longer does; files that the running suite wrote there itself are left alone.
tessa_stage() {
    mkdir -p "$TESSA_STAGE"
    cmake --install "$TESSA_BUILD" --prefix "$TESSA_STAGE" >/dev/null
    local staged="$TESSA_STAGE/.staged-files" current="$TESSA_BUILD/install_manifest.txt"
    if [ -f "$staged" ]; then
        comm -23 <(sort "$staged") <(sort "$current") | while IFS= read -r file; do
            case "$file" in "$TESSA_STAGE"/*) rm -f -- "$file" ;; esac
        done
    fi
    cp "$current" "$staged"
    echo "== staged into $TESSA_STAGE"
}
