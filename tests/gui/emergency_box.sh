#!/usr/bin/env bash
# The emergency edition's start on a damaged test book, in a real window
# against the interface simulator: the box that tells of the copy kept aside
# is on the screen (the status page's own updates behind it never draw over
# it), and a click on its OK ends it, so the gear key opens the settings.
set -u
vantor=$1
dalisim=$2
install=$3
source "$(dirname "$0")/sim_window.sh"
ln -s "$(dirname "$vantor")/resource" "$tmp/resource"
head -c 100 /dev/zero >"$tmp/TestBook.bin"

start_sim "$dalisim" "$install" --zero-timing
"${emu[@]}" "$vantor" --application-mode 3 --exit-after 20000 --home "$tmp" --serial "$tmp/link" \
  --http-port 0 --http-bind 127.0.0.1 >"$tmp/out" 2>&1 &
pid=$!
wait_window

fail=0
# A few seconds of the status page's updates with the box open.
sleep 3
face=$(pixel 300 200)
[ "$face" = 9292aa ] || { echo "no message box on the screen (pixel $face at 300,200)"; fail=1; }
# The box's OK: x 329..469, y 317..367.
xdotool mousemove --window "$win" 400 342 click 1
sleep 1
after=$(pixel 300 200)
[ "$after" != 9292aa ] || { echo "the click on OK did not end the box"; fail=1; }
[ "$fail" -eq 0 ] || { echo "--- output"; cat "$tmp/out"; }
exit $fail
