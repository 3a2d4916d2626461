#!/bin/bash
# The CPU that the capture window's preview takes while the test pattern runs at its frame rate
# (720 x 486 at 29.97 frames a second, shown at full size), beside the idle program with its
# palette showing over the image host; each on a virtual X display of its own, both measured
# from /proc over the same seconds. Needs Xvfb and xdotool (tools/setup.sh). Not run by CI.
#
#   bench/capture_preview_cpu.sh BUILD_DIR [SECONDS]     (30 seconds unless told)
set -euo pipefail
build=$(cd "${1:?usage: capture_preview_cpu.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-30}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# A virtual display of its own, its number in $display; the server is ended on the way out.
start_display() {
  exec {fd}< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
  pids+=($!)
  read -r display <&"$fd"
}
# The program on display $1 with a fresh preferences folder, its process id in $program.
start_program() {
  mkdir -p "$work/$1"
  DISPLAY=":$1" XDG_CONFIG_HOME="$work/$1" "$build/bin/vexmoor" >"$work/$1.log" 2>&1 &
  program=$!
  pids+=("$program")
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

start_display
idle_display=$display
start_display
preview_display=$display
start_program "$idle_display"
idle=$program
start_program "$preview_display"
preview=$program

for d in "$idle_display" "$preview_display"; do
  DISPLAY=":$d" xdotool search --sync --onlyvisible --name '^Vexmoor PRO$' >/dev/null
done
sleep 1
# The preview display: the palette's Extras tab, then its Zorvane button.
export DISPLAY=":$preview_display"
palette=$(xdotool search --onlyvisible --name '^Vexmoor PRO$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$palette")"
xdotool mousemove $((X + 78)) $((Y + 10)) click 1
sleep 0.5
xdotool mousemove $((X + 57)) $((Y + 219)) click 1
xdotool search --sync --onlyvisible --name '^Zorvane$' >/dev/null
sleep 2

hz=$(getconf CLK_TCK)
i0=$(ticks "$idle")
p0=$(ticks "$preview")
sleep "$seconds"
i1=$(ticks "$idle")
p1=$(ticks "$preview")
xdotool search --onlyvisible --name '^Zorvane$' >/dev/null || { echo "the capture window closed" >&2; exit 1; }

percent() { awk -v d="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / hz / s }'; }
echo "over ${seconds} s, CPU of one core:"
echo "  Vexmoor PRO, capture window previewing the test pattern: $(percent $((p1 - p0))) %"
echo "  Vexmoor PRO, idle with its palette showing:              $(percent $((i1 - i0))) %"
