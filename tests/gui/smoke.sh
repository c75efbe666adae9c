#!/usr/bin/env bash
# Starts the real program in a real window, clicks into it with xdotool and
# checks that the pen went down and up at the clicked points and reached the
# framework, that a drag leaving the window reports positions kept inside the
# screen, and that the program ends by itself after --exit-after.
set -u
# shellcheck source=window_test.sh
source "$(dirname "$0")/window_test.sh"

start_in_window --exit-after 5000
# Wait until the framework runs its passes, then click at (123, 45) and at
# the far corner; presses are more than 150 ms apart.
sleep 0.5
xdotool mousemove --window "$win" 123 45 click 1
sleep 0.3
xdotool mousemove --window "$win" 799 479 click 1
sleep 0.3
# Press inside, drag out past the left edge and release there: the window
# reports negative x during the grab.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" 400 300 mousedown 1
sleep 0.05
xdotool mousemove $((X - 30)) $((Y + 300))
sleep 0.05
xdotool mousemove $((X - 60)) $((Y + 300)) mouseup 1
timeout 10 tail --pid="$pid" -f /dev/null
wait "$pid"
rc=$?
fail=0
if [ "$rc" -ne 0 ]; then
  echo "exit status $rc, expected 0"
  fail=1
fi
expect() {
  if ! grep -q "^msg $1 64 $2\$" "$tmp/trace"; then
    echo "no message $1 64 $2 in the trace ($3)"
    fail=1
  fi
}
expect 100 $((123 | 45 << 16)) "click"
expect 101 $((123 | 45 << 16)) "click"
expect 100 $((799 | 479 << 16)) "corner"
expect 100 $((400 | 300 << 16)) "drag start"
expect 101 $((0 | 300 << 16)) "release left of the window"
# Every pen position lies on the screen.
if ! awk '$1 == "msg" && ($2 == 100 || $2 == 101 || $2 == 102) {
        x = $4 % 65536; y = int($4 / 65536)
        if ($4 < 0 || x > 799 || y > 479) { print "off-screen position: " $0; bad = 1 }
        if ($2 == 102) moves++
      } END { if (!moves) { print "no pen move"; bad = 1 } exit bad }' "$tmp/trace"; then
  fail=1
fi
if [ "$(grep -n "^msg 100 " "$tmp/trace" | head -1 | cut -d: -f1)" -gt "$(grep -n "^msg 101 " "$tmp/trace" | head -1 | cut -d: -f1)" ] 2>/dev/null; then
  echo "pen up came before pen down"
  fail=1
fi
if [ -e "$tmp/sim-root" ]; then :; else
  echo "no host root below the home"
  fail=1
fi
[ "$fail" -eq 0 ] || { echo "--- trace"; cat "$tmp/trace"; echo "--- output"; cat "$tmp/out"; }
exit $fail
