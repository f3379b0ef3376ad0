# Sourced: start_xvfb starts a private virtual X server on a free display,
# exports DISPLAY and QT_QPA_PLATFORM=xcb, and stops it when the shell exits.
# Scripts that source this add their own clean-up with on_exit instead of
# setting an EXIT trap, which would replace the server's.
ON_EXIT=()
on_exit() { ON_EXIT+=("$1"); }
run_on_exit() { for command in "${ON_EXIT[@]}"; do eval "$command" || true; done; }
trap run_on_exit EXIT

start_xvfb() {
  local dir
  dir=$(mktemp -d)
  # -noreset: by default the server resets when its last client leaves, and a
  # program started just then cannot connect. -ardelay: a key repeats only
  # when held for a minute, so xdotool held up between a key's press and its
  # release on a busy machine does not type it twice.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -ardelay 60000 3>"$dir/display" 2>"$dir/log" &
  XVFB_PID=$!
  on_exit "kill $XVFB_PID 2>/dev/null; rm -rf '$dir'"
  for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  [ -s "$dir/display" ] || { cat "$dir/log" >&2; return 1; }
  export DISPLAY=":$(cat "$dir/display")" QT_QPA_PLATFORM=xcb
}

# wait_for_focus WINDOW: waits until the X input focus is on WINDOW. Keys
# sent from then on reach it in order after its focus event (a window
# manager may hand the focus over some time after it reports the window
# active). Gives up after about two minutes, naming where the focus is.
wait_for_focus() {
  local window=$1 focus=
  for _ in $(seq 1200); do
    focus=$(xdotool getwindowfocus 2>/dev/null || true)
    [ "$focus" = "$window" ] && return 0
    sleep 0.1
  done
  echo "the focus never came to window $window: it is on ${focus:-nothing}" \
    "($(xdotool getwindowname "${focus:-0}" 2>/dev/null || echo 'no name'))" >&2
  return 1
}

# close_with_escape WINDOW PID: gives WINDOW the focus, presses Esc once and
# waits (up to two minutes) until the process has ended.
close_with_escape() {
  local window=$1 pid=$2
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  wait_for_focus "$window" || return 1
  xdotool key --clearmodifiers Escape
  for _ in $(seq 1200); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  echo "still running two minutes after Esc" >&2
  return 1
}
