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
# The setting is read when Wine starts; with_display.sh starts it afresh.
exec bash "$(dirname "$0")/with_display.sh" "$prefix" "$wine_run" "$prefix" "$@"
