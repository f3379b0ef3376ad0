#!/usr/bin/env bash
# Runs a Windows program under Wine on a virtual X display with a window
# manager (openbox), as a user's desktop has one: without one, Wine's new
# windows get the keyboard late. Usage: with_display.sh WINE_RUN PREFIX PROGRAM.exe [ARGS...]
set -euo pipefail
source "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb
openbox >/dev/null 2>&1 &
on_exit "kill $! 2>/dev/null"
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
wine_run=$1
shift
TAVRIN_WINE_DISPLAY=1 "$wine_run" "$@"
