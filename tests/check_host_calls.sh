#!/usr/bin/env bash
# Fails when a source outside the host layer runs shell commands, starts
# programs or sets the clock. Only the panel's host implementation and the one
# process starter may do so.
set -u
root=${1:-.}
cd "$root" || exit 2
allowed='^(platform/LHostPanel\.cpp|platform/LHostExec\.cpp)$'
hits=$(git ls-files --cached --others --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' 2>/dev/null \
  | grep -v -E "$allowed" | grep -v -E '^tests/check_host_calls' \
  | xargs -r grep -n -E '(^|[^A-Za-z0-9_])(system|popen|execl|execlp|execle|execv|execvp|execvpe|execve|fexecve|clock_settime|settimeofday|stime)[[:space:]]*\(' \
  | grep -v -E '^[^:]+:[0-9]+:[[:space:]]*//' )
if [ -n "$hits" ]; then
  echo "host calls outside the host layer:"
  echo "$hits"
  exit 1
fi
# Host files are written through HostWriteHostFile, which refuses to write
# without a host root off the panel; a mapped path written directly is not.
sources=$(git ls-files --cached --others --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' 2>/dev/null)
hits=$(echo "$sources" | xargs -r grep -n -E 'HostWriteFileAtomic[[:space:]]*\([[:space:]]*HostPath[[:space:]]*\(' )
if [ -n "$hits" ]; then
  echo "host files written around HostWriteHostFile:"
  echo "$hits"
  exit 1
fi
# Host files are read through HostReadHostFile, which takes only a regular
# file, never waits on a FIFO or device in its place and bounds what it reads;
# a mapped path opened directly is not.
hits=$(echo "$sources" | grep -v -E '^tests/' \
  | xargs -r grep -n -E '(fopen|ifstream([[:space:]]+[A-Za-z_]+)?|[^A-Za-z_]open)[[:space:]]*[({][[:space:]]*HostPath[[:space:]]*\(' )
if [ -n "$hits" ]; then
  echo "host files read around HostReadHostFile:"
  echo "$hits"
  exit 1
fi
# The tests' host seam is for test binaries only.
hits=$(echo "$sources" | grep -v -E '^(tests/|platform/LHostTest\.cpp$)' \
  | xargs -r grep -n -E '#[[:space:]]*include[[:space:]]*"LHostTest\.h"')
if [ -n "$hits" ]; then
  echo "the tests' host seam included outside the tests:"
  echo "$hits"
  exit 1
fi
echo "ok"
