#!/usr/bin/env bash
# Random keys and clicks on the real program on a real X display (Xvfb), for
# a bounded time. The program runs as an unprivileged user (uid 65534 when
# this runs as root) in a scratch folder of good and bad spectra, which its
# file dialog starts in. When it ends itself (Exit, Esc, Enter) it is started
# again. A death by signal, a non-zero exit status or a sanitizer report
# fails the run, which then prints its seed and its last events; the same
# seed gives the same choices again.
# Usage: xvfb_monkey.sh PROGRAM SCREEN_GRAPH_CHECK SECONDS [SEED]
# (SEED may also come from TAVRIN_MONKEY_SEED.)
source "$(dirname "$0")/../script_head.sh"  # strict mode, $work; start_xvfb, on_exit
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
check=$(realpath "$2")
seconds=$3
seed=${4:-${TAVRIN_MONKEY_SEED:-}}
[ -n "$seed" ] || seed=$(($(od -An -N2 -tu2 /dev/urandom) + 0))
RANDOM=$seed

umask 022
chmod 755 "$work"
on_exit '[ -z "${app:-}" ] || kill -KILL "$app" 2>/dev/null'
events_log=$work/events.log
app_log=$work/program.log
: >"$events_log"
: >"$app_log"

# --- The user and the scratch folder -------------------------------------
# As root the program runs as "nobody" and may write only the scratch folder
# (and its home inside it); the program itself is copied beside it, as a
# build tree in root's home would be out of that user's reach.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  user_id=65534
elif [ -n "${TAVRIN_MONKEY_AS_ME:-}" ]; then
  echo "not root: the program runs as $(id -un), and may write wherever $(id -un) may"
  user_id=$(id -u)
else
  # Random clicks in a file dialog can delete files; only a user who owns
  # nothing is safe to let loose.
  echo "skipped: needs root to run the program as an unprivileged user (TAVRIN_MONKEY_AS_ME=1 runs it as $(id -un))"
  exit 77
fi
mkdir "$work/bin"
cp "$program" "$work/bin/"
bin=$work/bin/$(basename "$program")
cp "$here/../lsan.supp" "$work/lsan.supp"

scratch=$work/scratch
examples=$here/../../examples
mkdir -p "$scratch/.home/runtime" "$scratch/readonly"
# The spectra belong to root in a sticky folder: the program may add files
# (its text files, new folders) but not remove these.
cp "$examples"/*.dat "$scratch/"
cp "$examples/two-peaks.dat" "$scratch/Messung März 2024.dat"
cp "$examples/single-peak.dat" "$scratch/readonly/"  # its text file cannot be written

# spectrum FILE DURATION COUNT [COUNT2]: 6 zero bytes, the duration, then
# 1024 counts (alternating COUNT and COUNT2 when given).
le32() {
  local v=$(($1 & 0xFFFFFFFF))
  printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255))
}
spectrum() {
  local a b n
  a=$(le32 "$3")
  b=$(le32 "${4:-$3}")
  {
    printf '\0\0\0\0\0\0'
    printf "$(le32 "$2")"
    for ((n = 1; n <= 512; n++)); do printf "$a$b"; done
  } >"$1"
}
spectrum "$scratch/saturated.dat" 2147483647 2147483647
spectrum "$scratch/negative.dat" -2147483648 -2147483648
spectrum "$scratch/extremes.dat" 1 2147483647 -2147483648
spectrum "$scratch/zero.dat" 0 0
head -c 4105 "$examples/two-peaks.dat" >"$scratch/short.dat"
{ cat "$examples/two-peaks.dat"; printf 'x'; } >"$scratch/long.dat"
: >"$scratch/empty.dat"
cp "$examples/single-peak.dat" "$scratch/unreadable.dat"
chmod 000 "$scratch/unreadable.dat"
mkdir "$scratch/folder.dat"
mkfifo "$scratch/fifo.dat"
ln -s nowhere.dat "$scratch/broken.dat"
ln -s loop-b.dat "$scratch/loop-a.dat"
ln -s loop-a.dat "$scratch/loop-b.dat"
names=(two-peaks.dat single-peak.dat "Messung März 2024.dat" readonly/single-peak.dat saturated.dat
  negative.dat extremes.dat zero.dat short.dat long.dat empty.dat unreadable.dat folder.dat fifo.dat
  broken.dat loop-a.dat nowhere.dat)
if [ "$user_id" -ne "$(id -u)" ]; then
  chown -R "$user_id:$user_id" "$scratch/.home"
  chmod 1777 "$scratch"
fi
chmod 700 "$scratch/.home/runtime"

# --- The display and the program -----------------------------------------
start_xvfb
# Where the main window's controls are, to aim some of the clicks.
controls=()
for id in 1001 1002 1003 1005 1006 1007 1008 1009 1011 1012 1013 1014 1020; do
  read -r cx cy < <(QT_QPA_PLATFORM=offscreen "$check" --center "$id" 2>/dev/null) ||
    { echo "cannot place control $id"; exit 1; }
  controls+=("$cx,$cy")
done

program_env=(env -i "PATH=/usr/bin:/bin" "DISPLAY=$DISPLAY" QT_QPA_PLATFORM=xcb LANG=C.UTF-8
  "HOME=$scratch/.home" "XDG_RUNTIME_DIR=$scratch/.home/runtime" "TMPDIR=$scratch"
  "ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_strndup=0}"
  "UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
  "LSAN_OPTIONS=suppressions=$work/lsan.supp:print_suppressions=0")

events=0
declare -A seen=()
starts=0
ended_itself=0
app=
main_window=

x() { timeout 10 xdotool "$@" >/dev/null 2>&1 || true; }
note() { printf '%d\t%s\n' "$events" "$*" >>"$events_log"; }

fail() {
  echo "FAIL: $*"
  echo "seed $seed; $events events, $starts starts; replay: scripts/monkey $seconds $seed"
  echo "--- the last events (sent in batches of ten; the failure came during or after the last batch):"
  tail -n 40 "$events_log"
  echo "--- the program's last output:"
  tail -n 80 "$app_log"
  exit 1
}

sanitizer_report() { grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Undefined|Leak)' "$app_log"; }

start_program() {
  starts=$((starts + 1))
  echo "=== start $starts" >>"$app_log"
  note "start $starts"
  (cd "$scratch" && exec "${run_as[@]}" "${program_env[@]}" "$bin") >>"$app_log" 2>&1 &
  app=$!
  main_window=
  # A sanitizer build on a busy machine can take long to show its window.
  for _ in $(seq 1200); do
    main_window=$(xdotool search --onlyvisible --pid "$app" --name '^Tavrin data processor$' 2>/dev/null | head -n 1) || true
    [ -n "$main_window" ] && return 0
    kill -0 "$app" 2>/dev/null || { check_end; fail "the program ended before showing its window"; }
    sleep 0.1
  done
  fail "the window did not appear within two minutes"
}

# After the program has gone: status 0 is an ending of its own; anything
# else, or a sanitizer report even with status 0, fails.
check_end() {
  local status
  wait "$app" && status=0 || status=$?
  app=
  echo "=== ended with status $status" >>"$app_log"
  note "ended with status $status"
  if [ "$status" -gt 128 ]; then fail "the program died by signal $((status - 128))"; fi
  if [ "$status" -ne 0 ]; then fail "the program ended with status $status"; fi
  if sanitizer_report; then fail "a sanitizer report"; fi
  ended_itself=$((ended_itself + 1))
}

keys=(ctrl+v shift+Insert ctrl+c ctrl+Insert ctrl+x shift+Delete ctrl+z ctrl+y ctrl+shift+z ctrl+a
  Menu shift+F10 alt+space F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 Escape Return KP_Enter Tab shift+Tab
  Up Down Left Right shift+Up shift+Down shift+Left shift+Right ctrl+Left ctrl+Right Home End ctrl+Home
  ctrl+End Prior Next space BackSpace Delete Insert alt+a alt+o alt+e alt+Up alt+Down alt+Left
  alt+F4 ctrl+w ctrl+q ctrl+o ctrl+l ctrl+h ctrl+f ctrl+plus ctrl+minus super)
letters=(a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9 period slash minus
  comma semicolon apostrophe bracketleft backslash)

# The program's visible windows, bottom to top, and their places on screen;
# taken once for each batch of events.
survey() {
  local line id= asks=()
  mapfile -t windows < <(timeout 10 xdotool search --onlyvisible --pid "$app" 2>/dev/null || true)
  declare -gA place=()
  [ ${#windows[@]} -gt 0 ] || return 0
  for id in "${windows[@]}"; do asks+=(getwindowgeometry --shell "$id"); done
  while IFS= read -r line; do
    case $line in
      WINDOW=*) id=${line#WINDOW=} place[$id]= ;;
      X=* | Y=* | WIDTH=*) place[$id]+="${line#*=} " ;;
      HEIGHT=*) place[$id]+=${line#*=} ;;
    esac
  done < <(timeout 10 xdotool "${asks[@]}" 2>/dev/null || true)
  # Which of its windows is on top: the file dialog gets names to open, and
  # the closing summary counts them.
  top_name=
  if [ ${#windows[@]} -gt 1 ]; then
    top_name=$(timeout 10 xdotool getwindowname "${windows[-1]}" 2>/dev/null) || top_name=
    seen["${top_name:-(a menu)}"]=$((${seen["${top_name:-(a menu)}"]:-0} + 1))
  fi
}

# A point in one of the program's windows (mostly the topmost), now and then
# anywhere on the screen.
pick_point() {
  local X=0 Y=0 WIDTH=1280 HEIGHT=1024 target
  if [ ${#windows[@]} -gt 0 ] && ((RANDOM % 30 != 0)); then
    if ((RANDOM % 10 < 7)); then target=${windows[-1]}; else target=${windows[RANDOM % ${#windows[@]}]}; fi
    # A window that closed between the search and the geometry query has no
    # place: the whole screen stands in for it.
    read -r X Y WIDTH HEIGHT <<<"${place[$target]:-0 0 1280 1024}"
    ((WIDTH > 0 && HEIGHT > 0)) || { X=0 Y=0 WIDTH=1280 HEIGHT=1024; }
  fi
  px=$((X + RANDOM % WIDTH))
  py=$((Y + RANDOM % HEIGHT))
}

# Sends the events chained so far in one go.
flush() {
  [ ${#chain[@]} -eq 0 ] || timeout 60 xdotool "${chain[@]}" >/dev/null 2>&1 || true
  chain=()
}

# Adds one random event to the chain (a typed name is sent at once, since
# xdotool chains nothing after typing).
one_event() {
  local r=$((RANDOM % 100)) button key name fx fy
  # In the file dialog, a spectrum's name (or whole path) now and then.
  [ "$top_name" = Open ] && ((RANDOM % 4 == 0)) && r=99
  if ((r < 22)); then
    pick_point
    button=$((RANDOM % 8 < 5 ? 1 : RANDOM % 3 + 1))
    note "click $button at $px,$py"
    chain+=(mousemove "$px" "$py" click "$button")
  elif ((r < 32)) && [ -n "${place[$main_window]:-}" ]; then
    # A control of the main window, which a dialog may cover.
    IFS=, read -r px py <<<"${controls[RANDOM % ${#controls[@]}]}"
    read -r fx fy _ <<<"${place[$main_window]}"
    button=$((RANDOM % 6 < 4 ? 1 : RANDOM % 3 + 1))
    note "click $button at $((fx + px)),$((fy + py)) (a control of the main window)"
    chain+=(mousemove "$((fx + px))" "$((fy + py))" click "$button")
  elif ((r < 36)); then
    pick_point
    note "double click at $px,$py"
    chain+=(mousemove "$px" "$py" click --repeat 2 --delay 30 1)
  elif ((r < 44)); then
    pick_point
    button=$((RANDOM % 6 + 4))  # 4..7: the wheel both ways; 8, 9: back and forward
    note "button $button x$((r % 4 + 1)) at $px,$py"
    chain+=(mousemove "$px" "$py" click --repeat $((r % 4 + 1)) --delay 10 "$button")
  elif ((r < 49)); then
    pick_point
    fx=$px fy=$py
    pick_point
    button=$((RANDOM % 4 == 0 ? 3 : 1))
    note "drag with $button from $fx,$fy to $px,$py"
    chain+=(mousemove "$fx" "$fy" mousedown "$button" sleep 0.02 mousemove "$(((fx + px) / 2))" "$(((fy + py) / 2))"
      sleep 0.02 mousemove "$px" "$py" mouseup "$button")
  elif ((r < 76)); then
    key=${keys[RANDOM % ${#keys[@]}]}
    note "key $key"
    chain+=(key "$key")
  elif ((r < 94)); then
    key=${letters[RANDOM % ${#letters[@]}]}
    ((RANDOM % 4 == 0)) && key="shift+$key"
    note "key $key"
    chain+=(key "$key")
  else
    # A name for the file dialog, in place of what its box holds, and
    # Return when a dialog is open.
    name=${names[RANDOM % ${#names[@]}]}
    ((RANDOM % 2 == 0)) && name=$scratch/$name
    note "key ctrl+a, type '$name'$([ ${#windows[@]} -gt 1 ] && echo ' and Return')"
    chain+=(key ctrl+a)
    flush
    x type --delay 2 "$name"
    [ ${#windows[@]} -gt 1 ] && chain+=(key Return)
  fi
  chain+=(sleep 0.02)
}

# Ends the program with Esc, pressed in its topmost window until it has gone.
end_program() {
  local windows
  for _ in $(seq 60); do
    kill -0 "$app" 2>/dev/null || { check_end; return 0; }
    mapfile -t windows < <(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true)
    # The topmost window that can take keys: a tooltip (Qt leaves a 1x1 one
    # mapped now and then) cannot, and Esc sent there reaches nobody.
    for ((i = ${#windows[@]} - 1; i >= 0; --i)); do
      xprop -id "${windows[i]}" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && continue
      x windowfocus "${windows[i]}"
      # Esc goes out once the focus is there (the window may be closing
      # meanwhile: then the next round looks again).
      for _ in $(seq 30); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "${windows[i]}" ] && break; sleep 0.1; done
      break
    done
    note "key Escape (closing)"
    x key Escape
    for _ in $(seq 10); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  done
  kill -0 "$app" 2>/dev/null || { check_end; return 0; }
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    echo "open window $w: $(xdotool getwindowname "$w" 2>/dev/null)"
  done
  fail "the program did not end on Esc"
}

echo "seed $seed, $seconds seconds, scratch $scratch"
begin=$SECONDS
chain=()
windows=()
top_name=
start_program
while ((SECONDS - begin < seconds)); do
  if ! kill -0 "$app" 2>/dev/null; then
    check_end
    start_program
  fi
  survey
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    events=$((events + 1))
    one_event
  done
  flush
  # Now and then a pause, so that the program catches up with its input.
  ((events % 100 != 0)) || sleep 0.5
done
end_program
echo "seed $seed: $events events in $((SECONDS - begin)) s, $starts starts, $ended_itself ends of its own; all clean"
echo "text files written beside the spectra (opened and converted): $(find "$scratch" -name '*.txt' | wc -l)"
echo "batches of ten events sent while another window was on top of the main one:"
for name in "${!seen[@]}"; do printf '  %5d  %s\n' "${seen[$name]}" "$name"; done | sort -rn
