#!/usr/bin/env bash
# CPU share of the running panel at rest over 60 s (REST_SECONDS overrides),
# read from /proc, with the home screen shown and its clock ticking (goal:
# under 0.1 % of one core). Each program given is measured twice at the same
# time: on the panel's real road, connected to the DALI interface simulator
# (the demo installation on both buses), and without any serial link; the
# figures are printed side by side. Give two programs (a build of main first)
# to compare them in one run. Starts a virtual display when there is none.
# With --message-box the panel shows a message box that nobody answers, so
# its modal loop is measured at rest (the loop waits between its passes).
# usage: bench/rest_cpu.sh [--message-box] [path/to/vantor ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mode=()
what="at rest"
if [ "${1:-}" = "--message-box" ]; then
  mode=(--message-box)
  what="with a message box open"
  shift
fi
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$top/build/run/vantor")
for p in "${programs[@]}"; do
  [ -x "$p" ] || { echo "no program at $p (run scripts/run or give its path)"; exit 2; }
done
seconds=${REST_SECONDS:-60}

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  n=120
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi

# One panel: program, its own home, with or without the simulator.
declare -a runs=()
start_panel() {  # program index, "link" or "none"
  local i=$1 road=$2 vantor=${programs[$1]}
  local home="$work/$i-$road"
  mkdir -p "$home"
  # The home screen's images, as beside the program.
  [ -d "$(dirname "$vantor")/resource" ] && ln -s "$(cd "$(dirname "$vantor")" && pwd)/resource" "$home/resource"
  local serial=()
  if [ "$road" = link ]; then
    local sim="$(dirname "$vantor")/tools/dalisim/dalisim"
    [ -x "$sim" ] || sim="$top/build/run/tools/dalisim/dalisim"
    "$sim" --install "$top/tools/dalisim/demo.install" --link "$home/dali-interface" --quiet >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do [ -e "$home/dali-interface" ] && break; sleep 0.1; done
    serial=(--serial "$home/dali-interface")
  fi
  "$vantor" --headless --home "$home" "${serial[@]}" --exit-after $(((seconds + 5) * 1000)) "${mode[@]}" \
    >"$home/out.log" 2>&1 &
  pids+=($!)
  runs+=("$i $road $!")
}
for i in "${!programs[@]}"; do
  start_panel "$i" link
  start_panel "$i" none
done
sleep 3  # past the start and the first screen
# Nanoseconds on a CPU, summed over the program's threads (the serial reader
# too); finer than the clock ticks of /proc/PID/stat.
cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
declare -A c0
for r in "${runs[@]}"; do
  set -- $r
  c0[$1-$2]=$(cpu "$3")
done
t0=$(date +%s.%N)
sleep "$seconds"
t1=$(date +%s.%N)
declare -A share
for r in "${runs[@]}"; do
  set -- $r
  c1=$(cpu "$3")
  share[$1-$2]=$(awk -v a="${c0[$1-$2]}" -v b="$c1" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.3f", (b - a) / 1e9 / (t1 - t0) * 100 }')
done
printf "vantor %s, %.0f s, %% of one core (goal < 0.1 %%):\n" "$what" "$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b-a}')"
printf "  %-8s %-8s  %s\n" "link" "no link" "program"
for i in "${!programs[@]}"; do
  printf "  %-8s %-8s  %s\n" "${share[$i-link]}" "${share[$i-none]}" "${programs[$i]}"
done
# The machine's load beside the figures: wake-ups cost more on a busy host.
echo "load average (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
