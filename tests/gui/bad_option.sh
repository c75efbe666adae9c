#!/usr/bin/env bash
# A bad command line gets one usage line and exit status 2.
set -u
# A cross build's programs run through the emulator VANTOR_EMULATOR names.
read -ra emu <<<"${VANTOR_EMULATOR:-}"
vantor=$1
fail=0
for args in "--bogus" "--exit-after" "--exit-after soon" "--host-root /"; do
  # shellcheck disable=SC2086
  err=$("${emu[@]}" "$vantor" $args 2>&1 >/dev/null)
  rc=$?
  if [ "$rc" -ne 2 ]; then echo "'$args': exit status $rc, expected 2"; fail=1; fi
  if [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] || [[ "$err" != usage:* ]]; then
    echo "'$args': expected one usage line, got: $err"
    fail=1
  fi
done
exit $fail
