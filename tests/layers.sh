#!/usr/bin/env bash
# Checks that the includes under a source folder point one way, down the layers. The build already
# refuses an include that climbs a layer (each layer's library sees only its own folder and the ones
# below); this check adds the finer rules inside a layer and runs without a compiler:
#
#   app  →  windows  →  ui  →  core
#   inside core:  render  →  plane, subdivision, automaton, vector  →  raster, text
#
# A file may include from its own folder and from the folders below it, nothing else:
#   - a core file includes no Qt header and nothing outside core;
#   - no folder includes a higher one (core < ui < windows < app);
#   - inside core, no folder includes a sibling of its own rank: the figure folders stay apart from
#     each other, and raster and text from each other;
#   - a window file includes no other window's header (a helper beside the windows, as the picture
#     zoom, is no window);
#   - no include climbs out of its folder with "..".
#
# Usage: layers.sh SOURCE_DIR   checks the tree (exit 1 and one line per fault if any)
#        layers.sh --self-test  runs the check on small trees that each hold one fault
set -uo pipefail

layer_rank() {
  case "$1" in
    core) echo 0 ;;
    ui) echo 1 ;;
    windows) echo 2 ;;
    app) echo 3 ;;
    *) echo -1 ;;
  esac
}

core_rank() {
  case "$1" in
    raster | text) echo 0 ;;
    plane | subdivision | automaton | vector) echo 1 ;;
    render) echo 2 ;;
    *) echo -1 ;;
  esac
}

# Prints one line per fault in the tree below $1; returns 1 if there was any.
check_tree() {
  local root="$1" faults=0 file relative layer folder line target target_layer target_folder
  local system_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q[^>]*)>'
  local quoted_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
  while IFS= read -r file; do
    relative="${file#"$root"/}"
    layer="${relative%%/*}"
    folder="$(cut -d/ -f2 <<<"$relative")"
    if [ "$(layer_rank "$layer")" -lt 0 ]; then
      echo "$relative: not in a layer folder (core, ui, windows, app)"
      faults=1
      continue
    fi
    while IFS= read -r line; do
      if [[ "$line" =~ $system_include ]]; then
        if [ "$layer" = core ]; then
          echo "$relative: includes the Qt header <${BASH_REMATCH[1]}>"
          faults=1
        fi
        continue
      fi
      [[ "$line" =~ $quoted_include ]] || continue
      target="${BASH_REMATCH[1]}"
      target_layer="${target%%/*}"
      target_folder="$(cut -d/ -f2 <<<"$target")"
      if [[ "$target" == *..* || "$target" != */* ]]; then
        echo "$relative: includes \"$target\", which names no layer folder"
        faults=1
      elif [ "$(layer_rank "$target_layer")" -lt 0 ]; then
        echo "$relative: includes \"$target\" from outside the layers"
        faults=1
      elif [ "$(layer_rank "$target_layer")" -gt "$(layer_rank "$layer")" ]; then
        echo "$relative: includes \"$target\" from the higher layer $target_layer"
        faults=1
      elif [ "$layer" = core ] && [ "$target_layer" = core ] && [ "$target_folder" != "$folder" ] &&
        [ "$(core_rank "$target_folder")" -ge "$(core_rank "$folder")" ]; then
        echo "$relative: includes \"$target\" from core/$target_folder, which is not below core/$folder"
        faults=1
      elif [ "$layer" = windows ] && [ "$target_layer" = windows ] && [[ "$target" == *Window.h ]] &&
        [ "$(basename "${target%.*}")" != "$(basename "${relative%.*}")" ]; then
        echo "$relative: includes \"$target\", another window's header"
        faults=1
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
  done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
  return "$faults"
}

# Each case is a tree of two files, one of which breaks one rule; the check must reject every one
# and accept the tree that breaks none.
self_test() {
  local scratch status=0
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' RETURN
  # file=include pairs; the first case is clean.
  local cases=(
    'core/plane/A.h=core/raster/Canvas.h|core/render/B.h=core/plane/A.h|windows/AWindow.cpp=windows/AWindow.h|app/Main.cpp=windows/AWindow.h'
    'core/raster/A.h=<QImage>'
    'core/text/A.h=<QtCore/QString>'
    'core/plane/A.h=ui/Fonts.h'
    'core/plane/A.h=core/subdivision/KochCurve.h'
    'core/raster/A.h=core/plane/ScanPlane.h'
    'core/plane/A.h=core/render/PlaneRender.h'
    'core/raster/A.h=core/text/Clock.h'
    'ui/A.h=windows/KochWindow.h'
    'windows/AWindow.h=app/MenuWindow.h'
    'windows/AWindow.cpp=windows/BWindow.h'
    'ui/A.h=../core/raster/Canvas.h'
    'ui/A.h=Canvas.h'
  )
  local index=0 entry pair file include tree
  for entry in "${cases[@]}"; do
    tree="$scratch/$index"
    IFS='|' read -ra pairs <<<"$entry"
    for pair in "${pairs[@]}"; do
      file="${pair%%=*}"
      include="${pair#*=}"
      mkdir -p "$tree/$(dirname "$file")"
      if [[ "$include" == \<* ]]; then
        echo "#include $include" >>"$tree/$file"
      else
        echo "#include \"$include\"" >>"$tree/$file"
      fi
    done
    if [ "$index" -eq 0 ]; then
      if ! check_tree "$tree" >/dev/null; then
        echo "self-test: the clean tree was rejected"
        status=1
      fi
    elif check_tree "$tree" >/dev/null; then
      echo "self-test: not caught: $entry"
      status=1
    fi
    index=$((index + 1))
  done
  [ "$status" -eq 0 ] && echo "self-test: every fault caught, the clean tree accepted"
  return "$status"
}

case "${1:-}" in
  --self-test) self_test ;;
  "") echo "usage: $0 SOURCE_DIR | --self-test" >&2; exit 2 ;;
  *)
    [ -d "$1" ] || { echo "no folder $1" >&2; exit 2; }
    check_tree "$1" || exit 1
    echo "includes point down the layers"
    ;;
esac
