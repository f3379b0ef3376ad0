#!/usr/bin/env bash
# The Windows window as a user drives it with the keyboard, under Wine (run
# by with_display.sh): Tab to Open, Space, the path typed into the file
# dialog, Enter; the text file is the converter's, byte for byte; Esc ends
# the program with status 0.
# Usage: window_typed_open.sh PROGRAM.exe CONVERTER.exe SAMPLE.dat WINE_RUN PREFIX
source "$(dirname "$0")/../script_head.sh"  # strict mode, $work; on_exit, wait_for_focus, close_with_escape
program=$1
converter=$2
sample=$3
wine_run=$4
prefix=$5

mkdir "$work/by-converter"
cp "$sample" "$work/typed.dat"
cp "$sample" "$work/by-converter/typed.dat"
(cd "$work/by-converter" && "$wine_run" "$prefix" "$converter" typed.dat >/dev/null)

"$wine_run" "$prefix" "$program" &
pid=$!
on_exit "kill $pid 2>/dev/null"
window=
for _ in $(seq 1200); do
  window=$(xdotool search --onlyvisible --name '^Tavrin data processor$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; exit 1; }
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
# The window manager reports the window active before Wine has taken the
# focus: the keys go out once the focus is really there.
wait_for_focus "$window"
# The focus starts on Exit; Tab visits About, "Convert file when open", Open.
xdotool key Tab Tab Tab space
for _ in $(seq 1200); do [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = Open ] && break; sleep 0.1; done
[ "$(xdotool getactivewindow getwindowname)" = Open ] || { echo "no file dialog"; exit 1; }
xdotool type --delay 10 "Z:$(echo "$work/typed.dat" | tr / '\\')"
xdotool key Return
text=$(cd "$work/by-converter" && ls typed.dat.*s.txt)
for _ in $(seq 1200); do [ -s "$work/$text" ] && break; sleep 0.1; done
cmp "$work/$text" "$work/by-converter/$text"
close_with_escape "$window" "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; exit 1; }
echo "opened by typing, the converter's text file, ended by Esc with status 0"
