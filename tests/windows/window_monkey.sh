#!/usr/bin/env bash
# Random input for the Windows window under Wine, for a bounded time: keys,
# clicks (left, right, middle) anywhere in the program's windows, typed text
# and paste, names typed into its file dialog. The program must never end
# but by its own way out (status 0): then it is started again. Prints the
# seed; the same seed replays the same choices. Run by with_display.sh.
# Usage: window_monkey.sh PROGRAM.exe SAMPLE.dat WINE_RUN PREFIX [SECONDS [SEED]]
source "$(dirname "$0")/../script_head.sh"  # strict mode, on_exit, $work
program=$1
sample=$2
wine_run=$3
prefix=$4
seconds=${5:-20}
seed=${6:-$RANDOM}
RANDOM=$seed
echo "window_monkey: seed $seed, $seconds s"

cp "$sample" "$work/a.dat"
head -c 4105 "$sample" >"$work/short.dat"
names=("Z:$(echo "$work/a.dat" | tr / '\\')" "Z:$(echo "$work/short.dat" | tr / '\\')" "Z:\\nowhere\\x.dat" "")
keys=(Tab shift+Tab Left Right Up Down Page_Up Page_Down Home End space Return Escape ctrl+c ctrl+v ctrl+x
  ctrl+z ctrl+a shift+F10 Menu alt+space Delete BackSpace a 1 minus period F1)

pid=
start() {
  "$wine_run" "$prefix" "$program" &
  pid=$!
  for _ in $(seq 1200); do
    xdotool search --name '^Tavrin data processor$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "window_monkey: the window did not appear" >&2
  return 1
}
on_exit '[ -n "$pid" ] && kill $pid 2>/dev/null'

start
starts=1
events=0
end=$((SECONDS + seconds))
while ((SECONDS < end)); do
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "window_monkey: the program ended with status $status after $events events (seed $seed)" >&2
      exit 1
    fi
    start
    starts=$((starts + 1))
    continue
  fi
  mapfile -t windows < <(xdotool search --onlyvisible --name '.' 2>/dev/null | tail -n 4)
  r=$((RANDOM % 100))
  if [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = Open ] && ((RANDOM % 3 == 0)); then
    xdotool type --delay 5 "${names[RANDOM % ${#names[@]}]}" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
  elif ((r < 45)) && [ ${#windows[@]} -gt 0 ]; then
    target=${windows[RANDOM % ${#windows[@]}]}
    eval "$(xdotool getwindowgeometry --shell "$target" 2>/dev/null || echo X=0 Y=0 WIDTH=800 HEIGHT=600)"
    ((WIDTH > 0 && HEIGHT > 0)) || { WIDTH=800 HEIGHT=600; }
    button=$((RANDOM % 6 < 4 ? 1 : RANDOM % 2 + 2))
    xdotool mousemove $((X + RANDOM % WIDTH)) $((Y + RANDOM % HEIGHT)) click "$button" 2>/dev/null || true
  elif ((r < 95)); then
    xdotool key "${keys[RANDOM % ${#keys[@]}]}" 2>/dev/null || true
  else
    xdotool type --delay 5 "12ab-" 2>/dev/null || true
  fi
  events=$((events + 1))
  sleep 0.02
done
echo "window_monkey: $events events, $starts starts, no failure"
