#!/usr/bin/env bash
# Starts the interface simulator and the real program against it in a real
# window, checks that the home page the start drew is on the screen, clicks
# the third scene key of the first home page with xdotool and checks that GO
# TO SCENE 2 went out by broadcast on both buses.
set -u
vantor=$1
dalisim=$2
install=$3
source "$(dirname "$0")/sim_window.sh"
# The program's images, as beside the program.
ln -s "$(dirname "$vantor")/resource" "$tmp/resource"

start_sim "$dalisim" "$install" --zero-timing

"${emu[@]}" "$vantor" --exit-after 15000 --home "$tmp" --serial "$tmp/link" --http-port 0 --http-bind 127.0.0.1 >"$tmp/out" 2>&1 &
pid=$!
wait_window
# Let the start-up traffic settle, then forget it.
sleep 2
before=$(wc -l <"$tmp/bus.log")
# What the start drew is on the screen: the face of the first scene key (left
# of its text) shows the key image, not the window's blank background.
face=$(pixel 150 240)
case "$face" in
  ""|dcdad5|000000|ffffff) echo "the first scene key has no face on the screen (pixel $face)"; exit 1 ;;
esac
# Scene key 5004: x 89..792, y 227..308 on layout 0.
xdotool mousemove --window "$win" 440 268 click 1
found=0
for _ in $(seq 50); do
  if tail -n +"$((before + 1))" "$tmp/bus.log" | grep -q "FF12"; then found=1; break; fi
  sleep 0.1
done
sleep 0.5
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=""
after=$(tail -n +"$((before + 1))" "$tmp/bus.log")
fail=0
if [ "$found" -ne 1 ]; then
  echo "no GO TO SCENE 2 (FF12) at the simulator after the click"
  fail=1
fi
for bus in A B; do
  if ! echo "$after" | grep -Eq "^ *[0-9]+ ms +$bus +16 +FF12 +panel"; then
    echo "GO TO SCENE 2 not seen on bus $bus"
    fail=1
  fi
done
[ "$fail" -eq 0 ] || { echo "--- bus log after the click"; echo "$after"; echo "--- output"; cat "$tmp/out"; }
exit $fail
