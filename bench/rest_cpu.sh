#!/usr/bin/env bash
# CPU share of the running panel at rest over 60 s (REST_SECONDS overrides),
# read from /proc, with the home screen shown and its clock ticking (goal:
# under 0.2 % of one core). Starts a virtual display when there is none.
# With --message-box the panel shows a message box that nobody answers, so
# its modal loop is measured at rest (the loop waits between its passes).
# usage: bench/rest_cpu.sh [--message-box] [path/to/vantor]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mode=()
what="vantor at rest"
if [ "${1:-}" = "--message-box" ]; then
  mode=(--message-box)
  what="vantor with a message box open"
  shift
fi
vantor=${1:-$top/build/run/vantor}
[ -x "$vantor" ] || { echo "no program at $vantor (run scripts/run or give its path)"; exit 2; }
seconds=${REST_SECONDS:-60}

xvfb_pid=""
home=$(mktemp -d)
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
# The home screen's images, as beside the program.
[ -d "$(dirname "$vantor")/resource" ] && ln -s "$(cd "$(dirname "$vantor")" && pwd)/resource" "$home/resource"
if [ -z "${DISPLAY:-}" ]; then
  n=120
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi

"$vantor" --headless --home "$home" --exit-after $(((seconds + 3) * 1000)) "${mode[@]}" >/dev/null 2>&1 &
pid=$!
sleep 2  # past the start and the first screen
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N)
c0=$(cpu)
sleep $seconds
c1=$(cpu)
t1=$(date +%s.%N)
# A modal loop keeps the program from its timed exit: it is stopped here.
[ ${#mode[@]} -gt 0 ] && kill "$pid" 2>/dev/null
wait "$pid" || true
awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v what="$what" 'BEGIN {
  share = (c1 - c0) / hz / (t1 - t0) * 100
  printf "%s: %.0f ms CPU in %.1f s = %.2f %% of one core (goal < 0.2 %%)\n", what, (c1 - c0) / hz * 1000, t1 - t0, share
}'
# The machine's load beside the figure: wake-ups cost more on a busy host.
echo "load average (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
