#!/usr/bin/env bash
# The window on Wayland: weston runs inside a virtual X display (so xdotool
# can type into it), the widget test runs there, then the real program:
# a spectrum opened through the real file dialog by keys, a cursor moved, the
# title bar's maximise button clicked; the program must live on at its size
# and end on Esc with status 0.
# Usage: wayland.sh WAYLAND_TEST PROGRAM TAVRIN_CONVERT EXAMPLE.dat
source "$(dirname "$0")/../script_head.sh"  # strict mode, $work; start_xvfb, on_exit
widget_test=$(realpath "$1")
program=$(realpath "$2")
converter=$(realpath "$3")
example=$(realpath "$4")
here=$(dirname "$0")
check=$(dirname "$widget_test")/screen_graph_check
on_exit '[ -z "${app:-}" ] || kill "$app" 2>/dev/null'
on_exit '[ -z "${weston:-}" ] || kill "$weston" 2>/dev/null'
start_xvfb

# A plain desktop: one colour, no panel, so the window is easy to find. No
# key repeat: on Wayland the program repeats a held key itself, so a program
# that a busy machine keeps from reading a key's release in time would type
# the key again (a path typed into the file dialog then names another file).
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff203040
[keyboard]
repeat-rate=0
INI
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --width=1200 --height=900 \
  --socket=wayland-tavrin >"$work/weston.log" 2>&1 &
weston=$!
for _ in $(seq 2400); do [ -S "$XDG_RUNTIME_DIR/wayland-tavrin" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/wayland-tavrin" ] || { cat "$work/weston.log"; exit 1; }
x11_display=$DISPLAY
export WAYLAND_DISPLAY=wayland-tavrin

echo "== the widget test"
QT_QPA_PLATFORM=wayland "$widget_test"

echo "== the real program"
compositor=$(timeout 120 xdotool search --sync --onlyvisible --class weston | head -n 1)
# The X keyboard focus goes to weston's window before the program starts.
# The X server starts with it following the pointer; moved onto weston's
# window once weston has given the keyboard to the program, it makes weston
# take the keyboard away (a leave) and never give it back.
xdotool windowfocus --sync "$compositor"
# The rectangle of the dialog's background colour on screen, title bar included.
bounds() { QT_QPA_PLATFORM=xcb DISPLAY=$x11_display "$check" --bounds efefef || echo "0 0 0 0"; }
mkdir "$work/lab"
cp "$example" "$work/lab/sample.dat"
# The client's protocol log shows what the compositor asked of the window.
(cd "$work/lab" && exec env QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$program" 2>"$work/protocol.log") &
app=$!
# A window still being painted shows only part of its background: the
# rectangle counts once two looks 0.3 s apart agree.
last=
for _ in $(seq 400); do
  read -r x y w h < <(bounds)
  [ "$w" -gt 400 ] && [ "$last" = "$x $y $w $h" ] && break
  last="$x $y $w $h"
  sleep 0.3
done
[ "$w" -gt 400 ] || { echo "the window did not show"; exit 1; }
echo "window at $x,$y, ${w}x$h"

# toplevels N [TENTHS]: waits until the program has made N windows of its own.
toplevels() {
  for _ in $(seq "${2:-1200}"); do
    [ "$(grep -Ec -- '-> xdg_surface@[0-9]+\.get_toplevel' "$work/protocol.log")" -ge "$1" ] && return 0
    sleep 0.1
  done
  echo "window $1 did not open"
  return 1
}
toplevels 1

# What the program heard of the pointer and the keyboard, and the
# compositor's log: printed when a wait gives up, so it tells a program that
# ignored its input from input that never reached it.
report() {
  echo "-- the program's last pointer and keyboard events:"
  grep -E 'wl_(pointer|keyboard)@[0-9]+\.(enter|leave|motion|button|key)\(' "$work/protocol.log" | tail -n 20 || true
  echo "-- the X focus: $(xdotool getwindowfocus 2>/dev/null || echo none) (weston's window: $compositor)"
  echo "-- the titles of the program's windows:"
  grep -Eo 'xdg_toplevel@[0-9]+\.set_title\(.*' "$work/protocol.log" || true
  echo "-- weston:"
  tail -n 20 "$work/weston.log" || true
  kill -0 "$app" 2>/dev/null && grep -E '^State' "/proc/$app/status" || echo "the program is gone"
}
# pointer_events: how many pointer positions the program has been told of.
pointer_events() { grep -Ec 'wl_pointer@[0-9]+\.(enter|motion)\(' "$work/protocol.log" || true; }
# keyboard_surface: the window (surface) that has the keyboard now, if any.
keyboard_surface() {
  grep -Eo 'wl_keyboard@[0-9]+\.(enter\([0-9]+, wl_surface@[0-9]+|leave\()' "$work/protocol.log" | tail -n 1 |
    grep -Eo 'wl_surface@[0-9]+' || true
}
# keyboard_to WHAT TEST: waits until the keyboard is on a window for which
# TEST SURFACE holds.
keyboard_to() {
  local surface=
  for _ in $(seq 1200); do
    surface=$(keyboard_surface)
    [ -n "$surface" ] && $2 "$surface" && return 0
    sleep 0.1
  done
  echo "the keyboard never came to $1 (it is on ${surface:-nothing})"
  report
  return 1
}
is_main() { [ "$1" = "$main_surface" ]; }
is_other() { [ "$1" != "$main_surface" ]; }
# point_at X Y: moves the pointer there and waits until the program has been
# told (a compositor on a busy machine can be slow to pass it on; the pointer
# is moved again, a pixel further, so it really moves). Only then may a test
# press a button: a click a window hears before the pointer's arrival is
# dropped.
point_at() {
  local seen
  for try in $(seq 10); do
    seen=$(pointer_events)
    xdotool mousemove $(($1 + try % 2)) "$2"
    for _ in $(seq 50); do [ "$(pointer_events)" -gt "$seen" ] && return 0; sleep 0.1; done
  done
  echo "the program never heard of the pointer at $1,$2"
  report
  return 1
}

# Open by the keyboard, as a user without a mouse reaches it: the focus
# starts on Exit; Tab visits About, "Convert file when open", Open.
keyboard_to "the main window" true
main_surface=$(keyboard_surface)
grep -Eq 'wl_keyboard@[0-9]+\.repeat_info\(0,' "$work/protocol.log" || { echo "the compositor still asks for key repeat"; exit 1; }
xdotool key Tab Tab Tab space
toplevels 2 || { report; exit 1; }  # the file dialog
keyboard_to "the file dialog" is_other
# Alt+N ("File name") puts the focus in the name box, wherever the dialog
# had it: typed early, a path can land in the list of files instead.
xdotool key alt+n ctrl+a
xdotool type --delay 5 sample.dat  # the dialog opens in the program's folder, $work/lab
xdotool key Return
duration=$(od -An -t d4 -j 6 -N 4 "$example" | tr -d ' ')
text="$work/lab/sample.dat.${duration}s.txt"
for _ in $(seq 1200); do [ -s "$text" ] && break; sleep 0.1; done
[ -s "$text" ] || { echo "no text file at $text"; report; exit 1; }
cp "$example" "$work/reference.dat"
"$converter" "$work/reference.dat" >/dev/null
cmp "$text" "$work/reference.dat.${duration}s.txt"
echo "the file dialog opened the spectrum; its text file is as tavrin-convert writes it"

# screen: a fingerprint of what the display shows.
screen() { QT_QPA_PLATFORM=xcb DISPLAY=$x11_display xwd -root -silent | md5sum; }
# changed_from PRINT WHAT: waits until the display differs from PRINT.
changed_from() {
  for _ in $(seq 600); do [ "$(screen)" != "$1" ] && return 0; sleep 0.1; done
  echo "$2 changed nothing on screen"
  report
  return 1
}

# Open keeps the focus once the main window has the keyboard back; seven
# stops on is the lower cursor's slider.
keyboard_to "the main window after the file dialog" is_main
before=$(screen)
xdotool key Tab Tab Tab Tab Tab Tab Tab Left
changed_from "$before" "moving the cursor"

# The maximise button of Qt's title bar: 40 pixels in from the right, in the
# bar. Clicking is what this step is about, so it is pressed once, after the
# program has seen the pointer arrive.
point_at $((x + w - 40)) $((y + 13))
xdotool click 1
maximised='xdg_toplevel@[0-9]+\.configure\([0-9]{4}, [0-9]+, '
for _ in $(seq 600); do grep -Eq "$maximised" "$work/protocol.log" && break; sleep 0.1; done
grep -Em1 "$maximised" "$work/protocol.log" || { echo "the compositor never maximised the window"; report; exit 1; }
for _ in $(seq 600); do
  read -r _ _ gw gh < <(bounds)
  [ "${gw}x$gh" = "${w}x$h" ] && break
  sleep 0.1
done
echo "after the maximise button: ${gw}x$gh"
[ "${gw}x$gh" = "${w}x$h" ] || { echo "the window did not come back to its size"; exit 1; }
kill -0 "$app" || { echo "the program died"; exit 1; }
# A key that moves the focus makes the window repaint at its own size again.
before=$(screen)
xdotool key Tab
changed_from "$before" "Tab after the maximise"
kill -0 "$app" || { echo "the program died on a repaint"; exit 1; }

xdotool key Escape
status=0
for _ in $(seq 1200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; exit 1; }
echo "alive at its size through the maximise, ended on Esc with status 0"
