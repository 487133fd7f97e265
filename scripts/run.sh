#!/usr/bin/env bash
# Sets up the suite (packages, build, staged install folder) and starts the launcher Tessa.
source "$(dirname "$0")/common.sh"
tessa_install_packages
tessa_build
tessa_stage

launcher="$TESSA_STAGE/Tessa"
if [ ! -x "$launcher" ]; then
    echo "The launcher Tessa is not built yet. Staged so far:"
    (cd "$TESSA_STAGE" && find . -type f | sort)
    exit 0
fi
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$launcher" "$@"
fi
echo "No display: starting Tessa under Xvfb (stop it with Ctrl+C)."
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$launcher" "$@"
