#!/usr/bin/env bash
# Starts the real program in a real window, clicks into it with xdotool and
# checks that the pen went down and up at the clicked point and reached the
# framework, and that the program ends by itself after --exit-after.
set -u
vantor=$1
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$vantor" --headless --exit-after 3000 --home "$tmp" --trace "$tmp/trace" >"$tmp/out" 2>&1 &
pid=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
if [ -z "$win" ]; then
  echo "the program's window did not appear"
  kill "$pid" 2>/dev/null
  cat "$tmp/out"
  exit 1
fi
# Wait until the framework runs its passes, then click at (123, 45).
sleep 0.5
xdotool mousemove --window "$win" 123 45 click 1
timeout 10 tail --pid="$pid" -f /dev/null
wait "$pid"
rc=$?
fail=0
if [ "$rc" -ne 0 ]; then
  echo "exit status $rc, expected 0"
  fail=1
fi
lparam=$((123 | 45 << 16))
for code in 100 101; do
  if ! grep -q "^msg $code 64 $lparam\$" "$tmp/trace"; then
    echo "no message $code 64 $lparam in the trace"
    fail=1
  fi
done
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
