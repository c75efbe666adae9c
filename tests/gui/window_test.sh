# Sourced by the tests of the program in a real window: the emulator a cross
# build's programs run through (VANTOR_EMULATOR) in emu, the program ($1) in
# vantor, a skip (status 77) without a display, and a temporary home in tmp,
# removed when the test ends.
# shellcheck shell=bash
read -ra emu <<<"${VANTOR_EMULATOR:-}"
vantor=$1
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Starts the program headless in its window with the given options (before
# its home, trace file, no interface and a loopback HTTP server on a free
# port); pid and win are its process and window. Ends the test, showing the
# program's output, when no window appears.
start_in_window() {
  "${emu[@]}" "$vantor" --headless "$@" --home "$tmp" --trace "$tmp/trace" --serial "$tmp/no-interface" \
    --http-port 0 --http-bind 127.0.0.1 >"$tmp/out" 2>&1 &
  pid=$!
  win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
  if [ -z "$win" ]; then
    echo "the program's window did not appear"
    kill "$pid" 2>/dev/null
    cat "$tmp/out"
    exit 1
  fi
}
