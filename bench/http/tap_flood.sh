#!/usr/bin/env bash
# How long a tap on the touch screen waits while HTTP clients flood the
# panel. The real program runs in a real window on a virtual display against
# the DALI interface simulator (as scripts/run starts them), wrk floods its
# HTTP server on loopback for a bounded time, and a tap is clicked with
# xdotool every few seconds of the flood; the time from the click to the
# pen-up message in the program's trace is the tap's latency.
#   bench/http/tap_flood.sh [seconds per load] [taps per load]
# Loads: remote scene recalls (20 connections), all-off (200 connections),
# downloads of a 3 MB user resource folder (20 connections), and 200 idle
# connections held open beside a sequential client.
# Builds the program in build/run (as scripts/run does) and installs wrk
# when missing. Prints per load the requests served and the slowest and
# median tap.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
secs=${1:-30}
taps=${2:-5}
# A virtual display of its own for the program's window.
if [ -z "${TAP_FLOOD_DISPLAY:-}" ]; then
  TAP_FLOOD_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi


if ! command -v wrk >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends wrk
fi
build=${VANTOR_BENCH_BUILD:-$top/build/run}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_TESTS=OFF >/dev/null
cmake --build "$build" -j "${VANTOR_BENCH_JOBS:-$(nproc)}" --target vantor dalisim_prog vantor_http_pages >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-tap-flood-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KEEP_TRACE:-}" ] && cat "$work/out.log" "$work/wrk.out" "$work/taps.out" >"$KEEP_TRACE"
  rm -rf "$work"
}
trap cleanup EXIT

home="$work/home"
mkdir -p "$home/user_resource"
ln -s "$build/resource" "$home/resource"
cp -r "$build/HttpServerRes" "$home/HttpServerRes"
"$build/tools/dalisim/dalisim" --install "$top/tools/dalisim/demo.install" --link "$work/link" \
  >"$work/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/link" ] && break; sleep 0.1; done

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$build/vantor" --home "$home/" --serial "$work/link" --http-bind 127.0.0.1 --http-port "$port" \
  --trace "$work/trace.log" >"$work/out.log" 2>&1 &
vantor_pid=$!
pids+=($vantor_pid)
win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$vantor_pid" 2>/dev/null | head -1)
[ -n "$win" ] || { echo "the program's window did not appear"; cat "$work/out.log"; exit 1; }
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done
sleep 2

# Taps the empty top of the home page (no key there: nothing but the pen
# messages) every few seconds and prints each latency in ms.
tap_loop() {
  python3 - "$win" "$work/trace.log" "$secs" "$taps" <<'PY'
import os, subprocess, sys, time
win, trace, secs, taps = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
gap = secs / (taps + 1)
for i in range(taps):
    time.sleep(gap if i else min(3.0, gap))
    start_size = os.path.getsize(trace)
    # xdotool is started first and clicks after its own pause, so its start
    # is not counted.
    lead = 0.3
    t0 = time.monotonic() + lead
    subprocess.Popen(["xdotool", "mousemove", "--window", win, "400", "20", "sleep", str(lead), "click", "1"])
    seen = None
    while time.monotonic() - t0 < secs + 30:
        with open(trace, "rb") as f:
            f.seek(start_size)
            if any(l.startswith(b"msg 101 ") for l in f.read().splitlines()):
                seen = time.monotonic() - t0
                break
        time.sleep(0.002)
    print("%.0f" % (seen * 1000) if seen is not None else "lost", flush=True)
PY
}

summary() {  # label, wrk output file, tap file
  local label=$1 wrk_out=$2 tap_out=$3
  local reqs slowest median
  reqs=$(awk '/requests in/ {print $1}' "$wrk_out" | head -1)
  slowest=$( (grep -v lost "$tap_out" || true) | sort -n | tail -1)
  median=$( (grep -v lost "$tap_out" || true) | sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]}')
  printf "%-34s %10s %10s %10s %6s\n" "$label" "${reqs:--}" "${median:--}" "${slowest:--}" \
    "$(grep -c lost "$tap_out" || true)"
}

run_wrk() {  # label, connections, path
  local label=$1 conns=$2 path=$3
  wrk -t2 -c "$conns" -d "${secs}s" --timeout 10s "http://127.0.0.1:$port$path" >"$work/wrk.out" 2>&1 &
  local wpid=$!
  tap_loop >"$work/taps.out"
  wait "$wpid" || true
  summary "$label" "$work/wrk.out" "$work/taps.out"
  sleep 3
}

printf "%-34s %10s %10s %10s %6s\n" load requests "median ms" "slowest ms" lost
tap_loop >"$work/taps.out"
echo "0 requests in" >"$work/wrk.out"
summary "none" "$work/wrk.out" "$work/taps.out"
run_wrk "GET /x?action=scene1, 20 conns" 20 "/x?action=scene1"
run_wrk "GET /?action=off, 200 conns" 200 "/?action=off"
head -c 3000000 /dev/urandom >"$home/user_resource/img.png"
run_wrk "GET /user_resource.tar (3 MB), 20" 20 "/user_resource.tar"
rm -f "$home/user_resource/img.png"

# 200 connections that send one byte and then nothing, beside a client that
# asks for the home page in a loop.
python3 - "$port" "$secs" >"$work/hold.out" 2>&1 <<'PY' &
import socket, sys, time
port, secs = int(sys.argv[1]), float(sys.argv[2])
held = []
for _ in range(200):
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=2)
        s.send(b"G")
        held.append(s)
    except OSError:
        pass
served = 0
end = time.monotonic() + secs
while time.monotonic() < end:
    try:
        c = socket.create_connection(("127.0.0.1", port), timeout=3)
        c.sendall(b"GET / HTTP/1.0\r\n\r\n")
        if c.recv(12).startswith(b"HTTP/1.0 200"):
            served += 1
        c.close()
    except OSError:
        pass
    time.sleep(0.05)
print("%d requests in" % served)
PY
hpid=$!
tap_loop >"$work/taps.out"
wait "$hpid" || true
summary "200 held connections + 1 client" "$work/hold.out" "$work/taps.out"
