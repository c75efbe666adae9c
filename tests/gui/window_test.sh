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
