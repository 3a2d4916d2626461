#!/bin/bash
# The CPU that the idle program takes while its palette shows over the image host's window,
# beside an empty Qt program with a 2 ms timer, both measured from /proc over the same seconds
# on one virtual X display. Not run by CI.
#
#   bench/palette_idle_cpu.sh BUILD_DIR [SECONDS]     (60 seconds unless told)
set -euo pipefail

if [[ "${1:-}" != "--inner" ]]; then
  build=$(cd "${1:?usage: palette_idle_cpu.sh BUILD_DIR [SECONDS]}" && pwd)
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$build" "${2:-60}"
fi
build=$2
seconds=$3

work=$(mktemp -d)
trap 'kill $program $empty 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config  # a fresh preferences file, not the user's

# CPU seconds (user + system) of a process so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

"$build/bin/vexmoor" >"$work/program.log" 2>&1 &
program=$!
"$build/bin/empty_timer_program" >/dev/null 2>&1 &
empty=$!

# Whether the palette (the 220 x 239 window titled "Vexmoor PRO") is mapped on the display.
palette_shows() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"Vexmoor PRO"/ && / 220x239\+/ { print $1; exit }')
  [[ -n "$id" ]] && xwininfo -id "$id" | grep -q IsViewable
}

# Start-up over: the host's window in front and the palette shown over it.
for _ in $(seq 50); do
  if palette_shows; then break; fi
  sleep 0.2
done
if ! palette_shows; then
  echo "the palette did not show; the program said:" >&2
  cat "$work/program.log" >&2
  exit 1
fi
sleep 2

hz=$(getconf CLK_TCK)
p0=$(ticks $program)
e0=$(ticks $empty)
sleep "$seconds"
p1=$(ticks $program)
e1=$(ticks $empty)
palette_shows || { echo "the palette hid meanwhile" >&2; exit 1; }

percent() { awk -v d="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / hz / s }'; }
echo "over ${seconds} s, CPU of one core:"
echo "  Vexmoor PRO, palette showing over the host: $(percent $((p1 - p0))) %"
echo "  empty Qt program with a 2 ms timer:         $(percent $((e1 - e0))) %"
