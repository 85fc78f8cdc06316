# Sourced by the scripts that drive the real program in a private Xvfb server. Gives a scratch folder
# ($work), fail, start_xvfb, start_program, find_window and end_program, and ends what it started
# when the script exits.

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/app.log" ] && { echo "--- program output:" >&2; cat "$work/app.log" >&2; }
  exit 1
}

# Starts Xvfb on a display it picks itself (it writes the number to fd 3) and exports DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

start_program() {
  "$1" >"$work/app.log" 2>&1 &
  app_pid=$!
}

# The id of the visible window with exactly this title, waiting up to 20 s for it.
find_window() { timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1; }

# Clicks "End" on the menu window (its label is at (280, 384), 113 × 33) and expects the program to
# end with status 0 within 5 s.
end_program() {
  xdotool mousemove --window "$1" 336 400 click 1
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not end within 5 s of End"; fi
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "exit status $status"
}
