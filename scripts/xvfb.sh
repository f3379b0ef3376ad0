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
  # program started just then cannot connect.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
  XVFB_PID=$!
  on_exit "kill $XVFB_PID 2>/dev/null; rm -rf '$dir'"
  for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  [ -s "$dir/display" ] || { cat "$dir/log" >&2; return 1; }
  export DISPLAY=":$(cat "$dir/display")" QT_QPA_PLATFORM=xcb
}

# close_with_escape WINDOW PID: presses Esc in the window until the process
# has ended (a key sent before the focus settles can be lost on a busy
# machine); fails if it has not ended after a few tries.
close_with_escape() {
  local window=$1 pid=$2
  for _ in $(seq 8); do
    xdotool windowfocus --sync "$window" 2>/dev/null || break
    sleep 0.2
    xdotool key --clearmodifiers Escape
    for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.05; done
  done
  ! kill -0 "$pid" 2>/dev/null
}
