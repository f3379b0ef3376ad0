#!/usr/bin/env bash
# End to end on a real X display: start the program, open a spectrum through
# the real file dialog by keys alone, typing its path, then check the text file written
# beside it and the graph on screen against the renderer.
# Usage: xvfb_open.sh PROGRAM SCREEN_GRAPH_CHECK TAVRIN_CONVERT EXAMPLE.dat
source "$(dirname "$0")/../script_head.sh"  # strict mode, $work; start_xvfb, on_exit
program=$(realpath "$1")  # started in a folder of its own
check=$2
converter=$3
example=$4
on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'
start_xvfb

mkdir "$work/lab runs"
spectrum="$work/lab runs/sample.dat"
cp "$example" "$spectrum"

# Started in the spectrum's folder, where the file dialog opens: a bare name
# is typed, so the dialog need not read other folders while keys arrive.
(cd "$work/lab runs" && exec "$program") &
app=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Tavrin data processor$' | head -n 1)

duration=$(od -An -t d4 -j 6 -N 4 "$spectrum" | tr -d ' ')
text="$spectrum.${duration}s.txt"

# Open by the keyboard: the focus starts on Exit; Tab visits About,
# "Convert file when open", Open. Each key goes out once the focus is where
# it must land.
xdotool windowfocus --sync "$window"
wait_for_focus "$window"
xdotool key Tab Tab Tab space
dialog=$(timeout 120 xdotool search --sync --onlyvisible --name '^Open$' | head -n 1) ||
  { echo "the file dialog did not open"; exit 1; }
# The dialog fills its list of files in the background: the path is typed
# once it has been painted and its picture has settled (two looks half a
# second apart agree), not into a dialog still being built.
last=
settled=
for _ in $(seq 240); do
  read -r colours hash < <("$check" --look "$dialog" || echo "0 0")
  [ "$colours" -gt 1 ] && [ "$hash" = "$last" ] && settled=1 && break
  last=$hash
  sleep 0.5
done
[ -n "$settled" ] || { echo "the file dialog never settled (last look: $colours colours)"; exit 1; }
xdotool windowfocus --sync "$dialog"
wait_for_focus "$dialog"
# Alt+N ("File name") puts the focus in the name box, wherever the dialog
# had it: typed early, a path can land in the list of files instead.
xdotool key alt+n ctrl+a
xdotool type --delay 2 sample.dat
xdotool key Return
for _ in $(seq 1200); do [ -s "$text" ] && break; sleep 0.1; done
[ -s "$text" ] || { echo "no text file at $text"; exit 1; }

# The same bytes the converter writes for the same file.
cp "$spectrum" "$work/reference.dat"
"$converter" "$work/reference.dat" >/dev/null
cmp "$text" "$work/reference.dat.${duration}s.txt"
echo "text file: $text, $(stat -c %s "$text") bytes, as tavrin-convert writes it"

"$check" "$window" "$spectrum"

close_with_escape "$window" "$app" || { echo "the program did not end on Esc"; exit 1; }
app=
