#!/usr/bin/env bash
# End to end on a real X display: start the program, open a spectrum through
# the real file dialog by typing its path, then check the text file written
# beside it and the graph on screen against the renderer.
# Usage: xvfb_open.sh PROGRAM SCREEN_GRAPH_CHECK TAVRIN_CONVERT EXAMPLE.dat
set -euo pipefail
program=$1
check=$2
converter=$3
example=$4
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb
trap 'kill "$XVFB_PID" 2>/dev/null; [ -n "${app:-}" ] && kill "$app" 2>/dev/null; rm -rf "$work"' EXIT

mkdir "$work/lab runs"
spectrum="$work/lab runs/sample.dat"
cp "$example" "$spectrum"

"$program" &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tavrin data processor$' | head -n 1)
xdotool windowfocus --sync "$window"
# The focus starts on Exit; three tabs reach Open.
xdotool key --delay 50 Tab Tab Tab space
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Open$' | head -n 1)
xdotool windowfocus --sync "$dialog"
xdotool type --delay 2 "$spectrum"
xdotool key Return

duration=$(od -An -t d4 -j 6 -N 4 "$spectrum" | tr -d ' ')
text="$spectrum.${duration}s.txt"
for _ in $(seq 100); do [ -s "$text" ] && break; sleep 0.05; done
[ -s "$text" ] || { echo "no text file at $text"; exit 1; }
# The same bytes the converter writes for the same file.
cp "$spectrum" "$work/reference.dat"
"$converter" "$work/reference.dat" >/dev/null
cmp "$text" "$work/reference.dat.${duration}s.txt"
echo "text file: $text, $(stat -c %s "$text") bytes, as tavrin-convert writes it"

"$check" "$window" "$spectrum"

xdotool windowfocus --sync "$window"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$app" 2>/dev/null; then echo "the program did not end"; exit 1; fi
app=
