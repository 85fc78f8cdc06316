#!/usr/bin/env bash
# Builds the Debian package with CPack, checks its dependencies, unpacks it with dpkg -x and starts
# the unpacked binary under Xvfb: the "Menu" window must come up, with the window class the launcher
# names, and "End" must end the program with status 0.
set -euo pipefail
cpack="$1" build="$2" id="$3"
source "$(dirname "$0")/../e2e/xvfb_session.sh"

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb="${debs[0]}"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for needed in 'fonts-ipafont-gothic' 'fonts-urw-base35 | fonts-texgyre' 'libqt6widgets6' 'libqt6gui6' 'libc6'; do
  grep -qF "$needed" <<<"$depends" || fail "the package does not depend on $needed"
done

dpkg -x "$deb" "$work/root"
binary="$work/root/usr/bin/morvanes"
launcher="$work/root/usr/share/applications/$id.desktop"
[ -x "$binary" ] || fail "no usr/bin/morvanes in the package"
[ -f "$launcher" ] || fail "no launcher $id.desktop in the package"

start_xvfb
start_program "$binary"
menu="$(find_window 'Menu')" || fail "the unpacked program shows no window titled Menu"
# On X11 a desktop matches the windows with the launcher by this class.
class="$(sed -n 's/^StartupWMClass=//p' "$launcher")"
xprop -id "$menu" WM_CLASS | grep -qF "\"$class\"" || fail "window class $(xprop -id "$menu" WM_CLASS), launcher: $class"
end_program "$menu"
echo "deb package: passed"
