#!/usr/bin/env bash
# How long a tap on the touch screen waits while HTTP clients flood the
# panel. The real program runs in a real window on a virtual display against
# the DALI interface simulator (as scripts/run starts them), wrk floods its
# HTTP server on loopback for a bounded time, and every few seconds of the
# flood the touch screen is tapped (XTest events on the window):
#   - the home page's next and previous keys: the time from the tap to the
#     pen-up message in the program's trace, and to the visible change of
#     the page on the screen (its pixels read back from the display);
#   - a scene key of the first home page: the time from the tap to its GO TO
#     SCENE frame at the simulator.
#   bench/http/tap_flood.sh [seconds per load] [taps per load]
# Loads: remote scene presses from the panel's own remote page
# (/Qvelmobile.htm?action=scene1, 20 connections), all-off (200
# connections), downloads of a 3 MB user resource folder (20 connections),
# and 200 idle connections held open from 200 loopback addresses
# (127.0.0.2 ...) beside a sequential client.
# Builds the program in build/run (as scripts/run does) and installs wrk
# when missing. Prints per load the requests served (and those not answered
# 2xx), and the median and slowest time to the pen-up, to the visible page
# change and to the frame (the goal for each is 100 ms).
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
cmake --build "$build" -j "${VANTOR_BENCH_JOBS:-$(nproc)}" --target vantor dalisim_prog vantor_http_pages vantor_art >/dev/null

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

# A remote press, so the frame that a remote scene 1 sends is known and the
# tapped key's frame can be told from those of the flood.
curl -s -o /dev/null "http://127.0.0.1:$port/Qvelmobile.htm?action=scene1"
sleep 1
remote_scene=$(grep -E ' panel .*GO TO SCENE [0-9]+' "$work/bus.log" | tail -1 | sed -E 's/.*GO TO SCENE ([0-9]+).*/\1/')

# Taps in rounds and prints one line per measurement: "up MS", "shown MS" or
# "frame MS" ("lost" for one that did not come within 10 s).
tap_loop() {
  python3 - "$win" "$work/trace.log" "$work/bus.log" "$secs" "$taps" "${remote_scene:-none}" <<'PY'
import ctypes, os, re, sys, time
win, trace, bus = int(sys.argv[1]), sys.argv[2], sys.argv[3]
secs, taps, remote = float(sys.argv[4]), int(sys.argv[5]), sys.argv[6]

class XImage(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int) for n in ("width", "height", "xoffset", "format")] + [
        ("data", ctypes.c_void_p)] + [(n, ctypes.c_int) for n in (
            "byte_order", "bitmap_unit", "bitmap_bit_order", "bitmap_pad", "depth", "bytes_per_line")]

X = ctypes.cdll.LoadLibrary("libX11.so.6")
T = ctypes.cdll.LoadLibrary("libXtst.so.6")
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XGetImage.restype = ctypes.POINTER(XImage)
X.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 2 + [
    ctypes.c_ulong, ctypes.c_int]
X.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
X.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong)]
X.XFlush.argtypes = [ctypes.c_void_p]
T.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
T.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
dpy = X.XOpenDisplay(None)
root = X.XDefaultRootWindow(dpy)

def page():  # the keys' area of the page as the screen shows it
    im = X.XGetImage(dpy, win, 0, 60, 800, 320, 0xFFFFFFFF, 2)
    if not im:
        return b""
    data = ctypes.string_at(im.contents.data, im.contents.bytes_per_line * im.contents.height)
    X.XDestroyImage(im)
    return data

def tap(x, y):  # press and release at once, as a short tap; returns its time
    rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    X.XTranslateCoordinates(dpy, win, root, x, y, ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(child))
    T.XTestFakeMotionEvent(dpy, -1, rx.value, ry.value, 0)
    T.XTestFakeButtonEvent(dpy, 1, 1, 0)
    T.XTestFakeButtonEvent(dpy, 1, 0, 0)
    X.XFlush(dpy)
    return time.monotonic()

def tail(path, since):
    with open(path, "rb") as f:
        f.seek(since)
        return f.read()

frame = re.compile(rb" panel .*GO TO SCENE (\d+)")

def measure(x, y, want):  # want: names of what to time
    shown_before = page() if "shown" in want else None
    t_size, b_size = os.path.getsize(trace), os.path.getsize(bus)
    t0 = tap(x, y)
    got = {}
    while len(got) < len(want) and time.monotonic() - t0 < 10:
        now = time.monotonic()
        if "up" in want and "up" not in got and any(
                l.startswith(b"msg 101 ") for l in tail(trace, t_size).splitlines()):
            got["up"] = now - t0
        if "frame" in want and "frame" not in got and any(
                m and m.group(1).decode() != remote for m in map(frame.search, tail(bus, b_size).splitlines())):
            got["frame"] = now - t0
        if "shown" in want and "shown" not in got and page() != shown_before:
            got["shown"] = now - t0
        time.sleep(0.001)
    for w in want:
        print(w, "%.0f" % (got[w] * 1000) if w in got else "lost", flush=True)
    time.sleep(0.4)  # the page settles

gap = secs / (taps + 1)
for i in range(taps):
    time.sleep(gap if i else min(3.0, gap))
    measure(760, 440, ("up", "shown"))  # next page
    measure(40, 440, ("up", "shown"))  # back to the first page
    measure(400, 268, ("up", "frame"))  # its third scene key
PY
}

summary() {  # label, wrk output file, tap file
  python3 - "$1" "$2" "$3" <<'PY'
import re, sys
label, wrk_out, tap_out = sys.argv[1:4]
text = open(wrk_out).read()
reqs = re.search(r"(\d+) requests in", text)
non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
cells = []
for what in ("up", "shown", "frame"):
    vals = [l.split()[1] for l in open(tap_out) if l.split()[:1] == [what]]
    ms = sorted(int(v) for v in vals if v != "lost")
    lost = len(vals) - len(ms)
    cell = "%d/%d" % (ms[(len(ms) - 1) // 2], ms[-1]) if ms else "-"
    cells.append(cell + (" +%d lost" % lost if lost else ""))
print("%-36s %9s %7s %13s %13s %13s" % (label, reqs.group(1) if reqs else "-",
                                         non2xx.group(1) if non2xx else "0", *cells))
PY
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

printf "%-36s %9s %7s %13s %13s %13s\n" load requests non-2xx "pen-up ms" "shown ms" "frame ms"
printf "%-36s %9s %7s %13s %13s %13s\n" "" "" "" "median/max" "median/max" "median/max"
tap_loop >"$work/taps.out"
echo "0 requests in" >"$work/wrk.out"
summary "none" "$work/wrk.out" "$work/taps.out"
run_wrk "remote scene 1, 20 conns" 20 "/Qvelmobile.htm?action=scene1"
run_wrk "remote all off, 200 conns" 200 "/Qvelmobile.htm?action=off"
head -c 3000000 /dev/urandom >"$home/user_resource/img.png"
run_wrk "user_resource.tar (3 MB), 20 conns" 20 "/user_resource.tar"
rm -f "$home/user_resource/img.png"

# 200 connections that send one byte and then nothing, each from a loopback
# address of its own (the server holds only a few per address), beside a
# client that asks for the home page in a loop. The server lets such a
# connection go after its request-line time-out (10 s); the holder opens a
# new one in its place, so 200 are held throughout.
python3 - "$port" "$secs" >"$work/hold.out" 2>&1 <<'PY' &
import select, socket, sys, time
port, secs = int(sys.argv[1]), float(sys.argv[2])
def hold(i):
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=2,
                                     source_address=("127.0.%d.%d" % ((2 + i) // 256, (2 + i) % 256), 0))
        s.send(b"G")
        return s
    except OSError:
        return None
held = [hold(i) for i in range(200)]
served = reopened = 0
end = time.monotonic() + secs
last_check = 0
while time.monotonic() < end:
    if time.monotonic() - last_check > 1:
        last_check = time.monotonic()
        ready = select.select([s for s in held if s], [], [], 0)[0]
        for i, s in enumerate(held):
            if s is None or s in ready:  # an answer or the end: the server let it go
                if s:
                    s.close()
                held[i] = hold(i)
                reopened += 1
    try:
        c = socket.create_connection(("127.0.0.1", port), timeout=3)
        c.sendall(b"GET / HTTP/1.0\r\n\r\n")
        if c.recv(12).startswith(b"HTTP/1.0 200"):
            served += 1
        c.close()
    except OSError:
        pass
    time.sleep(0.05)
print("%d requests in; 200 connections held, %d opened anew after the server let them go" % (served, reopened))
PY
hpid=$!
tap_loop >"$work/taps.out"
wait "$hpid" || true
summary "200 held (200 addresses) + 1 client" "$work/hold.out" "$work/taps.out"
cat "$work/hold.out"
