#!/usr/bin/env bash
# A message box in the real window: while it is open its modal loop waits in
# GTK between passes, so the timed exit of the host cannot come; a click on
# its OK button must still reach it, end it, and let the program end by
# itself after --exit-after.
set -u
# shellcheck source=window_test.sh
source "$(dirname "$0")/window_test.sh"

start=$(date +%s)
start_in_window --message-box --exit-after 3000
# Past the exit time with the box open: the program must still run.
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the program ended while its message box was open"
  exit 1
fi
# The box is centred; its one button (OK) spans x 329..469, y 275..325.
xdotool mousemove --window "$win" 400 300 click 1
timeout 10 tail --pid="$pid" -f /dev/null
if kill -0 "$pid" 2>/dev/null; then
  echo "the click did not end the message box"
  kill "$pid"
  wait "$pid"
  cat "$tmp/trace"
  exit 1
fi
wait "$pid"
rc=$?
fail=0
[ "$rc" -eq 0 ] || { echo "exit status $rc, expected 0"; fail=1; }
grep -q "^msg 100 64 $((400 | 300 << 16))\$" "$tmp/trace" || { echo "no pen down at the OK button"; fail=1; }
took=$(($(date +%s) - start))
[ "$took" -lt 15 ] || { echo "the program ran ${took} s"; fail=1; }
exit $fail
