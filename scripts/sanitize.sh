#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan) and
# runs its whole test suite there, then with ThreadSanitizer (build-tsan) and runs the
# concurrency tests (label tsan). Fails when a build or a test fails or a sanitizer reports.
#
#   scripts/sanitize.sh [asan|tsan]     (default: both)
#
# The network-lab tests (label lab) are left out of both runs: they need root and network
# namespaces and run in the normal build (scripts/test.sh). So are the package tests (label
# package): a package of instrumented programs is nothing anyone installs, and the normal
# build checks the real ones. BUILD_JOBS sets the parallel
# compiles and TEST_JOBS the parallel tests (both default to the number of cores).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-both}
build_jobs=${BUILD_JOBS:-$(nproc)}
test_jobs=${TEST_JOBS:-$(nproc)}

configure_and_build() {
  local dir=$1 sanitizer=$2
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRONE_SANITIZE="$sanitizer" >/dev/null
  cmake --build "$dir" -j "$build_jobs"
}

if [ "$which" = both ] || [ "$which" = asan ]; then
  echo "sanitize: AddressSanitizer and UndefinedBehaviorSanitizer, every test but the lab's and the packages'"
  configure_and_build "$top/build-asan" address
  (cd "$top/build-asan" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest -j "$test_jobs" --output-on-failure --no-tests=error --timeout 600 -LE 'lab|package')
fi

if [ "$which" = both ] || [ "$which" = tsan ]; then
  echo "sanitize: ThreadSanitizer, the concurrency tests (label tsan)"
  configure_and_build "$top/build-tsan" thread
  (cd "$top/build-tsan" &&
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest -j "$test_jobs" --output-on-failure --no-tests=error --timeout 600 -L tsan -LE lab)
fi
echo "sanitize: passed"
