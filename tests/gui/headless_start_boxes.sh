#!/usr/bin/env bash
# The start of a --headless run on a home whose files it refuses (a damaged
# ConfigData.bin kept aside, a ConfigData.xml with values out of range kept
# aside): every box the start shows is logged as a "[message]" line and
# answered at once, so the program ends by itself after --exit-after.
set -u
# shellcheck source=window_test.sh
source "$(dirname "$0")/window_test.sh"

head -c 100 /dev/zero >"$tmp/ConfigData.bin"
printf '<?xml version="1.0"?>\n<Configuration><RgbButton><Table><R>1,2,3</R></Table></RgbButton></Configuration>\n' \
  >"$tmp/ConfigData.xml"
start=$(date +%s)
start_in_window --exit-after 3000
timeout 20 tail --pid="$pid" -f /dev/null
fail=0
if kill -0 "$pid" 2>/dev/null; then
  echo "the program still runs past --exit-after"
  kill "$pid"
  fail=1
fi
wait "$pid"
rc=$?
[ "$fail" -eq 1 ] || [ "$rc" -eq 0 ] || { echo "exit status $rc, expected 0"; fail=1; }
took=$(($(date +%s) - start))
[ "$took" -lt 15 ] || { echo "the program ran ${took} s"; fail=1; }
grep -q '^\[message\] The stored configuration was damaged\. It was kept aside as ' "$tmp/out" ||
  { echo "no [message] line for the configuration kept aside"; fail=1; }
grep -q '^\[message\] The file ConfigData\.xml was imported only in part: .* It was kept aside as ConfigData\.xml\.refused\.1\.$' \
  "$tmp/out" || { echo "no [message] line for the refused ConfigData.xml"; fail=1; }
[ -e "$tmp/ConfigData.xml.refused.1" ] || { echo "ConfigData.xml was not kept aside"; fail=1; }
[ "$fail" -eq 0 ] || { echo "--- output"; cat "$tmp/out"; }
exit $fail
