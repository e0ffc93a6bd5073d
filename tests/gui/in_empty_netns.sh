#!/bin/sh
# Runs a window test inside a network namespace of its own that holds nothing but a loopback
# that is down: whatever search the main window starts can never reach a network. Without
# root, an unprivileged user namespace gives the same; where neither is possible the test is
# skipped (exit 77).
if [ "$(id -u)" -eq 0 ]; then
  exec unshare --net -- "$@"
fi
if unshare --net --map-root-user true 2>/dev/null; then
  exec unshare --net --map-root-user -- "$@"
fi
echo "skipped: an empty network namespace needs root or user namespaces" >&2
exit 77
