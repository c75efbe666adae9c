#!/usr/bin/env bash
# The panel's HTTP server against nginx (one worker), same files, same
# machine, same run, loopback only: a 1 KiB and a 100 KiB file, wrk with
# every request on its own connection ("Connection: close"; the panel's
# server never keeps a connection). Two runs:
#   - many connections (default 1000), the server driven as on the panel,
#     one poll pass per 20 ms turn of a GLib loop: the server serves for at
#     most its per-pass budget (8 ms) in each pass, so this rate measures
#     that budget (what the server may take of the GUI thread's passes), not
#     how fast it answers one request;
#   - one client, one request after the other, the server driven as the
#     program's own loop waits (a pass as soon as one of its descriptors is
#     ready): the time one client waits for each answer (median and 99th
#     percentile) beside nginx's.
#   bench/http/run.sh [seconds] [connections] [wrk threads]
# Builds the driver in build/bench (release) and installs wrk and nginx-light
# when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
secs=${1:-10}
conns=${2:-1000}
threads=${3:-4}

need=()
command -v wrk >/dev/null || need+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx-light)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

build="$top/build/bench"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTOR_TESTS=OFF -DVANTOR_GUI=OFF >/dev/null
if cmake --build "$build" -j "$(nproc)" --target bench_http_server >/dev/null 2>&1; then
  driver=$(find "$build" -name bench_http_server -type f -perm -u+x | head -1)
else
  # bench/CMakeLists.txt does not add bench/http yet: build the driver by hand
  # against the libraries of the same build.
  cmake --build "$build" -j "$(nproc)" --target net platform_host_desktop >/dev/null
  driver="$build/bench_http_server"
  c++ -O2 -std=c++17 -o "$driver" "$top/bench/http/bench_http_server.cpp" \
    -I"$top/net/httpd" -I"$top/platform" $(pkg-config --cflags glib-2.0) \
    "$build/net/libnet.a" "$build/platform/libplatform_host_desktop.a" "$build/platform/libplatform.a" \
    $(pkg-config --libs glib-2.0 cairo) -lpthread
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-bench-http-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KEEP_WRK_LOG:-}" ] && cp "$work/wrk.log" "$KEEP_WRK_LOG"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/www" "$work/nginx"
head -c 1024 /dev/urandom >"$work/www/1k.bin"
head -c 102400 /dev/urandom >"$work/www/100k.bin"
chmod 0644 "$work/www/"*.bin

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
vport=$(free_port)
nport=$(free_port)

"$driver" "$work/www/" "$vport" >"$work/driver.log" 2>&1 &
pids+=($!)
wport=$(free_port)
"$driver" "$work/www/" "$wport" wake >"$work/driver-wake.log" 2>&1 &
pids+=($!)

cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
user root;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  types { application/octet-stream bin; }
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  server {
    listen 127.0.0.1:$nport backlog=4096;
    root $work/www;
  }
}
CONF
"$NGINX" -p "$work/nginx" -c "$work/nginx/nginx.conf" >"$work/nginx/out.log" 2>&1 &
pids+=($!)

for port in "$vport" "$wport" "$nport"; do
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/1k.bin" && break
    sleep 0.1
  done
done

rate() {  # port file -> requests per second
  wrk -t "$threads" -c "$conns" -d "${secs}s" -H "Connection: close" "http://127.0.0.1:$1/$2" 2>&1 |
    tee -a "$work/wrk.log" | awk '/Requests\/sec/ {print $2}'
}

echo "many connections ($conns), requests per second (the per-pass budget):"
printf "%-10s %14s %14s %8s\n" file vhttpd nginx ratio
for f in 1k.bin 100k.bin; do
  v=$(rate "$vport" "$f")
  n=$(rate "$nport" "$f")
  ratio=$(awk -v a="$v" -v b="$n" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  printf "%-10s %14s %14s %8s\n" "$f" "$v" "$n" "$ratio"
done

latency() {  # port file -> "median 99%" of one client's requests, in ms
  wrk -t 1 -c 1 -d "${secs}s" --latency -H "Connection: close" "http://127.0.0.1:$1/$2" 2>&1 |
    tee -a "$work/wrk.log" | awk '
      function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
      $1 == "50%" {m = ms($2)} $1 == "99%" {p = ms($2)} /Requests\/sec/ {r = $2}
      END {printf "%.3f %.3f %s", m, p, r}'
}

echo "one client, ms per request (median / 99th percentile) and requests per second:"
printf "%-10s %22s %22s\n" file vhttpd nginx
for f in 1k.bin 100k.bin; do
  read -r vm vp vr <<<"$(latency "$wport" "$f")"
  read -r nm np nr <<<"$(latency "$nport" "$f")"
  printf "%-10s %22s %22s\n" "$f" "$vm / $vp ($vr/s)" "$nm / $np ($nr/s)"
done
