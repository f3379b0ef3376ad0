#!/usr/bin/env bash
# Runs the real program on a real X display (Xvfb): finds its window, checks
# its title and size, closes it with Esc and expects the process to end.
# Usage: xvfb_smoke.sh PROGRAM WINDOW_SHOT SCREEN_GRAPH_CHECK
source "$(dirname "$0")/../script_head.sh"  # strict mode, $work; start_xvfb, on_exit
program=$1
shot=$2
check=$3
on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'
start_xvfb

# The size the window must have, from the same dialog on the same display.
expected=$("$shot" "$work/shot.png")

"$program" &
app=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Tavrin data processor$' | head -n 1)
title=$(xdotool getwindowname "$window")
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window: '$title' ${WIDTH}x${HEIGHT}, expected $expected"
[ "$title" = "Tavrin data processor" ]
[ "${WIDTH}x${HEIGHT}" = "$expected" ]
# Without a window manager there is no frame: the window itself is centred.
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
echo "at $X,$Y on ${screen_w}x$screen_h"
[ "$X,$Y" = "$(((screen_w - WIDTH) / 2)),$(((screen_h - HEIGHT) / 2))" ] || { echo "the window is not centred"; exit 1; }

# Painting the window reads only PNG pictures, which the toolkit decodes
# itself: no image format plugin gets loaded for them. Looked at once the
# dialog's background shows on screen, i.e. the window has been painted.
painted=
for _ in $(seq 300); do
  read -r _ _ painted_w _ < <("$check" --bounds efefef || echo "0 0 0 0")
  [ "$painted_w" -ge "$WIDTH" ] && painted=1 && break
  sleep 0.1
done
[ -n "$painted" ] || { echo "the window was never painted"; exit 1; }
if grep -q '/imageformats/' "/proc/$app/maps"; then
  echo "image format plugins loaded:"; grep -o '/[^ ]*/imageformats/[^ ]*' "/proc/$app/maps" | sort -u; exit 1
fi

close_with_escape "$window" "$app" || { echo "the program did not end on Esc"; exit 1; }
status=0
wait "$app" || status=$?
app=
echo "ended on Esc with status $status"
[ "$status" -eq 0 ] || { echo "the program must end with status 0 on Esc"; exit 1; }
