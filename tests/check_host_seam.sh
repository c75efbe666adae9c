#!/usr/bin/env bash
# Tells from a linked program's symbols which host seam it carries, without
# running it: the panel's seam sets the real clock (clock_settime, which no
# other file may call), the desktop's never does; no program carries the
# tests' seam.
# Usage: check_host_seam.sh NM PROGRAM panel|desktop
set -u
nm=$1
prog=$2
want=$3
imports=$("$nm" -D --undefined-only "$prog") || { echo "cannot read the symbols of $prog"; exit 1; }
symbols=$("$nm" -C "$prog" 2>/dev/null)
# With 64-bit time on a 32-bit board the C library's name is __clock_settime64.
sets_clock=0
echo "$imports" | grep -Eq ' U (__)?clock_settime(64)?(@|$)' && sets_clock=1
fail=0
case "$want" in
  panel) [ "$sets_clock" -eq 1 ] || { echo "$prog does not set the real clock: not the panel's host seam"; fail=1; } ;;
  desktop) [ "$sets_clock" -eq 0 ] || { echo "$prog sets the real clock: the panel's host seam"; fail=1; } ;;
  *) echo "usage: $0 NM PROGRAM panel|desktop"; exit 2 ;;
esac
if echo "$symbols" | grep -q 'hosttest::'; then
  echo "$prog carries the tests' host seam"
  fail=1
fi
[ "$fail" -eq 0 ] && echo "ok: the $want host seam"
exit $fail
