#!/usr/bin/env bash
# Runs COMMAND on a virtual X display with a window manager (openbox), as a
# user's desktop has one (without one, Wine's new windows get the keyboard
# late), for Windows programs under Wine in PREFIX. Wine ties a prefix's
# desktop to the display of its first program, so a prefix serves one display
# at a time: its Wine is ended before and after.
# Usage: with_display.sh PREFIX COMMAND [ARGS...]
set -euo pipefail
prefix=$(realpath -m "$1")
shift
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
source "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb
openbox >/dev/null 2>&1 &
on_exit "kill $! 2>/dev/null; WINEPREFIX='$prefix' '$wineserver' -k 2>/dev/null"
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
export TAVRIN_WINE_DISPLAY=1
status=0
"$@" || status=$?
exit "$status"
