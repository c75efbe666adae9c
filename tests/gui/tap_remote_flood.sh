#!/usr/bin/env bash
# A tap on the touch screen while HTTP clients keep sending remote OFF
# actions. The real program starts from a fresh home in a real window against
# the interface simulator (bus timing as on a real bus), clients on loopback
# ask for /?action=off without a pause, and three scene keys are clicked
# with xdotool. Each click's press (its key click at the simulator) and its
# release (the key's GO TO SCENE by broadcast on both buses) must be handled
# in one go: a remote OFF (DIRECT ARC POWER 0) between them means the tap
# waited behind the remote actions. The click's press and release reach the
# program together, so only their hand-over from the window decides this.
set -u
vantor=$1
dalisim=$2
source "$(dirname "$0")/sim_window.sh"
# A fresh home: the program's images and a page to act on, nothing else.
mkdir -p "$tmp/home/HttpServerRes"
ln -s "$(dirname "$vantor")/resource" "$tmp/home/resource"
echo "<html>panel</html>" >"$tmp/home/HttpServerRes/index.htm"
printf 'gear A short=0 type=6 groups=0 level=254\ngear B short=0 type=6 groups=0 level=254\n' >"$tmp/install"

start_sim "$dalisim" "$tmp/install"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"${emu[@]}" "$vantor" --exit-after 40000 --home "$tmp/home/" --serial "$tmp/link" --http-port "$port" \
  --http-bind 127.0.0.1 >"$tmp/out" 2>&1 &
pid=$!
wait_window

# Eight clients that ask for /?action=off one after the other, for at most
# 30 s; "ready" once the first answer came.
python3 - "$port" "$tmp/ready" >"$tmp/flood.out" 2>&1 <<'PY' &
import socket, sys, threading, time
port, ready = int(sys.argv[1]), sys.argv[2]
end = time.monotonic() + 30
served = [0]
def client():
    while time.monotonic() < end:
        try:
            c = socket.create_connection(("127.0.0.1", port), timeout=5)
            c.sendall(b"GET /?action=off HTTP/1.0\r\n\r\n")
            if c.recv(12).startswith(b"HTTP/1.0 200"):
                if served[0] == 0:
                    open(ready, "w").close()
                served[0] += 1
            c.close()
        except OSError:
            time.sleep(0.05)
threads = [threading.Thread(target=client) for _ in range(8)]
for t in threads: t.start()
for t in threads: t.join()
print("%d answered" % served[0])
PY
more_pids+=($!)
for _ in $(seq 100); do [ -e "$tmp/ready" ] && break; sleep 0.1; done
if [ ! -e "$tmp/ready" ]; then
  echo "the remote OFF actions got no answer"
  cat "$tmp/flood.out" "$tmp/out"
  exit 1
fi
sleep 1

# Scene keys 5002-5004 of the first home page (rows at y 63, 145 and 227,
# 82 high) recall scenes 0-2 (GO TO SCENE FF10-FF12).
fail=0
n=0
for key in 0 1 2; do
  before=$(wc -l <"$tmp/bus.log")
  xdotool mousemove --window "$win" 440 $((104 + 82 * key)) click 1
  frame="FF1$key"
  for _ in $(seq 50); do
    tail -n +"$((before + 1))" "$tmp/bus.log" | grep -Eq " B +16 +$frame " && break
    sleep 0.1
  done
  # From the click's press to the key's frame on bus B: nothing but the key
  # click, the key's frames and the frame light.
  span=$(tail -n +"$((before + 1))" "$tmp/bus.log" | sed -n "/ click/,/ B  *16  *$frame /p")
  n=$((n + 1))
  if ! echo "$span" | grep -q " click" || ! echo "$span" | grep -Eq " A +16 +$frame "; then
    echo "tap $n: no key click followed by GO TO SCENE $key on both buses"
    fail=1
  elif echo "$span" | grep -q "FE00"; then
    echo "tap $n: remote OFF frames between the press and the release of the tap"
    fail=1
  fi
  [ "$fail" -eq 0 ] || { echo "--- bus log after the click"; tail -n +"$((before + 1))" "$tmp/bus.log" | head -40; }
  sleep 0.5
done
[ "$fail" -eq 0 ] || { echo "--- output"; cat "$tmp/out"; }
exit $fail
