#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop takes from it: the launcher and
# the metainfo pass their validators, and the launcher, metainfo and icons carry the one desktop id.
set -euo pipefail
cmake="$1" build="$2" id="$3" version="$4"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$root" >/dev/null
share="$root/share"
desktop="$share/applications/$id.desktop"
metainfo="$share/metainfo/$id.metainfo.xml"
[ -x "$root/bin/morvanes" ] || fail "no bin/morvanes"
[ -f "$desktop" ] || fail "no launcher $desktop"
[ -f "$metainfo" ] || fail "no metainfo $metainfo"

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the launcher"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
# Also checks that the metainfo's launchable names an installed launcher.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the installed tree"

grep -qx 'Exec=morvanes %f' "$desktop" || fail "the launcher does not start morvanes on the file it is given"
grep -qx 'MimeType=image/png;' "$desktop" || fail "the launcher does not open PNG pictures"
grep -qx "Icon=$id" "$desktop" || fail "the launcher's icon is not $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
[ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 48 256; do
  png="$share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size} pixel icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done
echo "install tree: passed"
