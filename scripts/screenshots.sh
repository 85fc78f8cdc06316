#!/usr/bin/env bash
# Makes the pictures of the README and the metainfo: starts the real program under Xvfb, opens every
# window from the menu, types a representative figure's values into its fields, presses "start" and
# writes the window to a PNG, one per window plus one of the menu, into docs/ (or the folder given).
# Fails when a window does not open or its drawing area is still blank after "start".
#
#   scripts/screenshots.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-docs}")"
mkdir -p "$out"

scripts/setup.sh
cmake -S . -B build >/dev/null
cmake --build build --target morvanes -j"$(nproc)" >/dev/null
binary="$PWD/build/morvanes"

source tests/e2e/xvfb_session.sh
start_xvfb
start_program "$binary"

# Positions are in pixels of a window's client area, from its layout in twips (15 to a pixel).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# Types a value into the field at (x, y) and presses Enter, which stores it.
enter() {
  click "$1" "$2" "$3"
  sleep 0.2
  xdotool type --delay 30 -- "$4"
  xdotool key Return
  sleep 0.2
}
# The mouse pointer and a button under it would show in the picture.
park_pointer() { xdotool mousemove 1020 760; sleep 0.3; }
# How many colours the client area (w×h at x, y) of the drawing area shows: 1 when blank.
colours() { convert "$1" -crop "$2" +repage -format '%k' info:; }

menu="$(find_window 'Menu')" || fail "no visible window titled Menu"
park_pointer
# The prompt "Select  Please !" blinks; take the menu while it is shown (dark pixels in its label).
for _ in 1 2 3; do
  import -window "$menu" "$out/menu.png"
  dark=$(convert "$out/menu.png" -crop 201x17+24+408 +repage -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  [ "$dark" -gt 0 ] && break
  sleep 1
done

# shoot <file> <caption> <menu label x y> <drawing area w×h+x+y> <"menu" button x y> <steps…>
# Each step is "enter x y value", "click x y" or "start x y".
shoot() {
  local file="$1" caption="$2" lx="$3" ly="$4" area="$5" mx="$6" my="$7"
  shift 7
  click "$menu" "$lx" "$ly"
  local window
  window="$(find_window "$caption")" || fail "the menu did not open $caption"
  sleep 0.5
  local step
  for step in "$@"; do
    read -r action x y value <<<"$step"
    case "$action" in
      enter) enter "$window" "$x" "$y" "$value" ;;
      click) click "$window" "$x" "$y"; sleep 0.2 ;;
      start) click "$window" "$x" "$y"; sleep 1.5 ;;
    esac
  done
  park_pointer
  import -window "$window" "$out/$file"
  local count
  count="$(colours "$out/$file" "$area")"
  [ "$count" -gt 1 ] || fail "$caption: the drawing area is blank after start"
  echo "$file: $(identify -format '%wx%h' "$out/$file"), $count colours in the drawing area"
  click "$window" "$mx" "$my" # "menu" brings the menu forward again
  sleep 0.5
}

shoot automaton.png 'Cellular Automata' 124 120 533x261+10+122 488 444 \
  'start 248 444'
shoot julia.png 'Complex Numbers' 332 160 405x405+10+50 488 444 \
  'enter 496 67 -1.6' 'enter 496 91 1.6' 'enter 496 139 -1' 'enter 496 163 1' \
  'enter 500 194 -0.8' 'enter 500 218 0.156' 'start 488 364'
shoot dragon.png 'Dragon Curve' 124 200 385x385+8+72 476 432 \
  'enter 504 196 12' 'start 476 320'
shoot newton.png 'Julia Set' 332 240 405x405+10+50 488 436 \
  'enter 496 76 -2' 'enter 496 108 2' 'enter 496 172 -2' 'enter 496 204 2' 'start 488 356'
shoot koch.png 'Koch Curve' 124 280 385x385+24+64 484 424 \
  'click 484 136' 'start 484 312'
shoot mandelbrot.png 'Mandelbrot Set' 332 328 405x405+10+50 488 436 \
  'enter 496 76 -2' 'enter 496 108 1' 'enter 496 172 -1.5' 'enter 496 204 1.5' 'start 488 356'
shoot circles.png 'Recursive Figure' 124 360 385x385+16+64 484 432 \
  'enter 484 148 3' 'enter 484 204 6' 'enter 484 260 3' 'start 484 320'

end_program "$menu"
echo "screenshots: written to $out"
