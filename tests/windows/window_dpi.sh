#!/usr/bin/env bash
# The window's tests at another display density: a Wine prefix of its own
# whose desktop has LogPixels DPI, then the tests on a virtual display.
# Usage: window_dpi.sh DPI WINE_RUN PREFIX PROGRAM.exe [ARGS...]
set -euo pipefail
dpi=$1
wine_run=$2
prefix=$3
shift 3
"$wine_run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
# The setting is read when Wine starts: end the prefix's server first.
WINEPREFIX=$(realpath -m "$prefix") /usr/lib/wine/wineserver -k 2>/dev/null || true
exec bash "$(dirname "$0")/with_display.sh" "$wine_run" "$prefix" "$@"
