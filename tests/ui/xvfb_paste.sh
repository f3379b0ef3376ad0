#!/usr/bin/env bash
# Pastes into Raw Data and Result on a fresh X display, where nothing owns the
# clipboard or the primary selection: middle click, Ctrl+V, Shift+Insert and
# the context menu. The program must live through all of it, and Enter in
# Raw Data must still end it as OK (status 0), which also shows that the keys
# reached the box.
# Usage: xvfb_paste.sh PROGRAM SCREEN_GRAPH_CHECK
source "$(dirname "$0")/../script_head.sh"  # strict mode, $work; start_xvfb, on_exit
program=$(realpath "$1")  # the program starts in a folder of its own
check=$2
on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'
start_xvfb

read -r raw_x raw_y < <("$check" --center 1012)     # Raw Data
read -r result_x result_y < <("$check" --center 1011)  # Result

cd "$work"
"$program" 2>"$work/stderr" &
app=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Tavrin data processor$' | head -n 1)
xdotool windowfocus --sync "$window"
wait_for_focus "$window"

# The grace a crash gets to show: not a wait for a result (a slower machine
# only shows a crash at the next step instead).
alive_after() {
  sleep 0.3
  if ! kill -0 "$app" 2>/dev/null; then
    wait "$app" && status=0 || status=$?
    app=
    echo "FAIL: the program ended (status $status) after: $1"
    cat "$work/stderr"
    exit 1
  fi
  echo "alive after: $1"
}

# Opens the box's context menu, waits for it, and closes it with Esc; its
# Paste item is disabled while nothing is offered.
context_menu() {
  local x=$1 y=$2 menu=
  xdotool mousemove --window "$window" "$x" "$y" click 3
  for _ in $(seq 1200); do
    menu=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$window" | head -n 1) && break
    sleep 0.1
  done
  [ -n "$menu" ] || { echo "FAIL: no context menu opened within 120 s"; exit 1; }
  xdotool key p  # the Paste item's letter: disabled, so nothing happens
  xdotool key Escape
  for _ in $(seq 1200); do
    xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -qvx "$window" || return 0
    sleep 0.1
  done
  echo "FAIL: the context menu did not close on Esc"
  exit 1
}

for box in raw result; do
  eval "x=\$${box}_x y=\$${box}_y"
  xdotool mousemove --window "$window" "$x" "$y" click 2
  alive_after "middle click into $box"
  xdotool click 1 key ctrl+v
  alive_after "Ctrl+V in $box"
  xdotool key shift+Insert
  alive_after "Shift+Insert in $box"
  context_menu "$x" "$y"
  alive_after "the context menu in $box"
done

xdotool mousemove --window "$window" "$raw_x" "$raw_y" click 1 key Return
for _ in $(seq 1200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "FAIL: Enter in Raw Data did not end the program"
  exit 1
fi
wait "$app" && status=0 || status=$?
app=
echo "Enter in Raw Data ended the program with status $status"
[ "$status" -eq 0 ] || { cat "$work/stderr"; exit 1; }
if grep -E 'Sanitizer|runtime error' "$work/stderr"; then exit 1; fi
