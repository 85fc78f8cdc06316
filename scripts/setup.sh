#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages. Quick when everything is
# already there: it only asks apt when a package or the test locale is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  clang-format                                  # scripts/test.sh checks the layout of every C++ file
  qt6-base-dev qt6-qpa-plugins libgl-dev        # Qt 6 Widgets and its X11 platform plugin
  libhwy-dev                                    # Google Highway: the plane rules' vector kernels, dispatched at run time
  libmpfr-dev                                   # MPFR (and GMP): deep views' bounds and reference orbits
  zlib1g-dev                                    # zlib: the render command's PNG files, compressed on every core
  libpng-dev                                    # libpng: the tests read those files back with it
  libgtest-dev libgmock-dev                     # core tests
  qt6-svg-dev                                   # the tests rasterise the SVG drawings the program writes
  librsvg2-bin                                  # rsvg-convert: a second reader of those drawings, in the tests
  fonts-ipafont-gothic fonts-urw-base35 fonts-texgyre  # stand-ins for the program's two fonts
  xvfb xauth xdotool imagemagick x11-apps       # the end-to-end test: a real X server, clicks, screenshots
  x11-utils                                     # xprop: the window class the launcher names
  desktop-file-utils appstream                  # validators of the launcher and the metainfo
  dpkg-dev file                                 # cpack -G DEB: dependencies computed from the binary
  locales                                       # a comma-decimal locale for the number-parsing test
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
