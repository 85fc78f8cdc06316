#!/usr/bin/env bash
# Under Xvfb: start the program, wait for the "Menu" window, open "Cellular Automata" through its
# menu label, press "start", check the rule-90 triangle in a screenshot, go back with "menu", click
# "End" and expect exit status 0 within a few seconds.
set -euo pipefail
binary="$1"
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb
start_program "$binary"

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

# "menu" (440, 432) brings the menu forward; then "End", and the program ends with status 0.
xdotool mousemove --window "$automaton" 488 444 click 1
sleep 0.5
end_program "$menu"
echo "end to end: passed"
