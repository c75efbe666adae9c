#!/usr/bin/env bash
# Keys in the real window: every key reaches the framework as a character;
# with a USB keyboard named in the host's devices file (below the host root)
# Alt+X asks for a terminal, which a desktop build only records, and Alt+F4
# ends the program at once with status 0.
set -u
# shellcheck source=window_test.sh
source "$(dirname "$0")/window_test.sh"
mkdir -p "$tmp/root/proc/bus/input"
printf 'I: Bus=0003 Vendor=046d\nN: Name="USB Keyboard"\n\n' >"$tmp/root/proc/bus/input/devices"

start=$(date +%s)
start_in_window --exit-after 30000 --host-root "$tmp/root"
sleep 0.5
# Keys go to the window under the pointer.
xdotool mousemove --window "$win" 400 240
xdotool key alt+x
sleep 0.3
xdotool key alt+F4
timeout 10 tail --pid="$pid" -f /dev/null
wait "$pid"
rc=$?
took=$(($(date +%s) - start))
fail=0
[ "$rc" -eq 0 ] || { echo "exit status $rc, expected 0"; fail=1; }
[ "$took" -lt 20 ] || { echo "Alt+F4 did not end the program (ran ${took} s)"; fail=1; }
grep -q "^msg 110 1 120\$" "$tmp/trace" || { echo "no character message for x"; fail=1; }
grep -q "would run: x-terminal-emulator" "$tmp/trace" || { echo "Alt+X did not ask for the terminal"; fail=1; }
[ "$fail" -eq 0 ] || { echo "--- trace"; cat "$tmp/trace"; echo "--- output"; cat "$tmp/out"; }
exit $fail
