#!/usr/bin/env bash
# Letters typed on a keyboard in the real window: each reaches the framework
# as the character it is, whatever key symbol the keyboard's layout gives it
# (Cyrillic, Polish, Turkish letters beyond Latin-1 as 0x01000000 plus their
# code point, Latin-1 letters as themselves); keys that type no character
# (Return, BackSpace) keep their symbols.
set -u
# shellcheck source=window_test.sh
source "$(dirname "$0")/window_test.sh"

start_in_window --exit-after 20000
sleep 0.5
xdotool mousemove --window "$win" 400 240
# By name, as a keyboard layout gives them (Cyrillic_ka is 0x6CB, lstroke
# 0x1B3, gbreve 0x2BB), and typed as text.
xdotool key --delay 60 Cyrillic_ka Cyrillic_io lstroke zabovedot scedilla Iabovedot gbreve idotless
xdotool type --delay 60 "Жü ß"
xdotool key Return BackSpace
sleep 0.5
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
fail=0
expect() {
  if ! grep -q "^msg 110 1 $1\$" "$tmp/trace"; then
    echo "no character message $1 ($2)"
    fail=1
  fi
}
unicode=$((0x01000000))
expect $((unicode + 0x43A)) "Cyrillic small ka"
expect $((unicode + 0x451)) "Cyrillic small io"
expect $((unicode + 0x142)) "l with stroke"
expect $((unicode + 0x17C)) "z with dot above"
expect $((unicode + 0x15F)) "s with cedilla"
expect $((unicode + 0x130)) "capital I with dot above"
expect $((unicode + 0x11F)) "g with breve"
expect $((unicode + 0x131)) "dotless i"
expect $((unicode + 0x416)) "Cyrillic capital Zhe"
expect $((0xFC)) "u with diaeresis"
expect $((0xDF)) "sharp s"
expect 32 "space"
expect $((0xFF0D)) "Return"
expect $((0xFF08)) "BackSpace"
[ "$fail" -eq 0 ] || { echo "--- trace"; grep "^msg 110" "$tmp/trace"; }
exit $fail
