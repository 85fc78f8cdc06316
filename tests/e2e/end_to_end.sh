#!/usr/bin/env bash
# Under Xvfb: start the program, wait for the "Menu" window, open "Cellular Automata" through its
# menu label, press "start", check the rule-90 triangle in a screenshot, go back with "menu", click
# "End" and expect exit status 0 within a few seconds.
set -euo pipefail
binary="$1"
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

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$binary" >"$work/app.log" 2>&1 &
app_pid=$!

find_window() { timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "$X $Y"; }

menu="$(find_window 'Menu')" || fail "no visible window titled Menu"
# " Cellular Automata": its label spans (24, 88)–(225, 153) of the menu's client area.
xdotool mousemove --window "$menu" 124 120 click 1
automaton="$(find_window 'Cellular Automata')" || fail "the menu label did not open Cellular Automata"
# "start" is at (200, 432), 97 × 25.
xdotool mousemove --window "$automaton" 248 444 click 1
sleep 1.5

read -r ax ay < <(geometry "$automaton")
import -window root "$work/shot.png"
# Picture1's client area: 533 × 261 pixels inside a 2-pixel border at (8, 120).
convert "$work/shot.png" -crop "533x261+$((ax + 10))+$((ay + 122))" +repage "$work/picture.png"
grey=$(convert "$work/picture.png" -fill black +opaque 'rgb(192,192,192)' -fill white -opaque 'rgb(192,192,192)' \
  -colorspace gray -format '%[fx:round(mean*w*h)]' info:)
corner=$(convert "$work/picture.png" -format '%[fx:round(255*p{0,0}.r)],%[fx:round(255*p{0,0}.g)],%[fx:round(255*p{0,0}.b)]' info:)
apex=$(convert "$work/picture.png" -format '%[fx:round(255*p{267,1}.r)]' info:)
bottom=$(convert "$work/picture.png" -format '%[fx:round(255*p{266,260}.r)]' info:)
echo "light grey pixels: $grey, corner: $corner, below the apex: $apex, bottom middle: $bottom"
[ "$grey" -gt 6000 ] && [ "$grey" -le 6674 ] || fail "the triangle is not there ($grey light grey pixels)"
[ "$corner" = "0,0,128" ] || fail "no blue point in the top-left corner ($corner)"
[ "$apex" = "192" ] || fail "row 1 is not drawn below the apex"
[ "$bottom" = "0" ] || fail "the middle of the bottom row is not dark"

# "menu" (440, 432) brings the menu forward; then "End" at (280, 384), 113 × 33.
xdotool mousemove --window "$automaton" 488 444 click 1
sleep 0.5
xdotool mousemove --window "$menu" 336 400 click 1
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not end within 5 s of End"; fi
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/app.log")"
echo "end to end: passed"
