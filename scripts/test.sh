#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. Exits non-zero when a test fails.
set -euo pipefail
source "$(dirname "$0")/lib/as-root.sh"
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# The layout of the C++ files first: it takes seconds and names each file to lay out.
"$top/scripts/check-format.sh"
"$top/scripts/build.sh" "$top/build"
cd "$top/build"
ctest -j "$(nproc)" --output-on-failure --timeout 300
# The protocol and port layers, the simulator and their tests also build and pass without Qt.
"$top/scripts/build.sh" "$top/build-noqt" -DKESTRONE_WITH_QT=OFF
(cd "$top/build-noqt" && ctest -j "$(nproc)" --output-on-failure --no-tests=error --timeout 300 -LE lab)
# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, the concurrency
# tests under ThreadSanitizer, then every fuzz target for a bounded time (FUZZ_SECONDS).
"$top/scripts/sanitize.sh"
"$top/scripts/fuzz.sh"
