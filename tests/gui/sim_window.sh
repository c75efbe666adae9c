# Sourced by the window tests that run the program against the interface
# simulator. Skips the test without a display, makes the temporary folder
# $tmp, and on exit ends the simulator ($sim_pid), the program ($pid) and
# whatever else the test started ($more_pids).
# A cross build's programs run through the emulator VANTOR_EMULATOR names.
read -ra emu <<<"${VANTOR_EMULATOR:-}"
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: skipped"
  exit 77
fi
tmp=$(mktemp -d)
sim_pid=""
pid=""
more_pids=()
cleanup() {
  for p in "${more_pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# start_sim DALISIM INSTALL [OPTION...]: the simulator with the installation
# on the link $tmp/link, its bus log in $tmp/bus.log.
start_sim() {
  local dalisim=$1 install=$2
  shift 2
  "${emu[@]}" "$dalisim" --install "$install" --link "$tmp/link" "$@" >"$tmp/bus.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$tmp/link" ] && break; sleep 0.1; done
}

# wait_window: the window of the program $pid in $win; the test fails when it
# does not appear.
wait_window() {
  win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  if [ -z "$win" ]; then
    echo "the program's window did not appear"
    cat "$tmp/out"
    exit 1
  fi
}

# pixel X Y: the colour of a pixel of the window $win, as six hex digits.
pixel() {
  xwd -id "$win" -silent | python3 -c '
import struct, sys
x, y = int(sys.argv[1]), int(sys.argv[2])
d = sys.stdin.buffer.read()
h = struct.unpack(">25I", d[:100])
size, order, bpl, ncolors = h[0], h[7], h[12], h[19]
off = size + 12 * ncolors + y * bpl + 4 * x
v = struct.unpack("<I" if order == 0 else ">I", d[off:off + 4])[0]
print("%06x" % (v & 0xFFFFFF))' "$1" "$2"
}
