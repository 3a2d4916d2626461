#!/usr/bin/env bash
# Makes docs/screenshot.png: the program on a virtual display, with a title template of two
# named text layers in the image host. Needs a build (./run.sh or ./test.sh first), Xvfb,
# xdotool and ImageMagick's import (tools/setup.sh installs them).
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${BUILD_DIR:-$src/build}/bin/vexmoor"
out="${1:-$src/docs/screenshot.png}"
config="$(mktemp -d)"

exec 3< <(exec Xvfb -displayfd 1 -screen 0 1100x680x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r display <&3
export DISPLAY=":$display" XDG_CONFIG_HOME="$config"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
"$program" >/dev/null 2>&1 &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT

host=$(xdotool search --sync --onlyvisible --name '^Image Host$' | head -1)
palette=$(xdotool search --sync --onlyvisible --name '^Vexmoor PRO$' | head -1)
sleep 1
# The palette's New Image button makes a 720 x 540 document.
eval "$(xdotool getwindowgeometry --shell "$palette")"
xdotool mousemove $((X + 158)) $((Y + 85)) click 1
sleep 1
# Two text layers from the host's Layer menu.
add_text_layer() {
  xdotool windowfocus --sync "$host"
  xdotool key alt+l Return
  local dialog
  dialog=$(xdotool search --sync --onlyvisible --name '^New Text Layer$' | head -1)
  xdotool windowfocus --sync "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Tab ctrl+a
  xdotool type --delay 20 "$2"
  xdotool key Tab ctrl+a
  xdotool type --delay 20 "$3"
  for _ in 1 2 3 4; do xdotool key Tab; done
  xdotool key ctrl+a
  xdotool type --delay 20 "$4"
  xdotool key Return
  sleep 1
}
add_text_layer "Name" "Jane Doe" "DejaVu Sans" 430
add_text_layer "Title" "Reporter" "DejaVu Serif" 480
xdotool mousemove 0 0
sleep 1
import -window root "$out"
echo "wrote $out"
