#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz (clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a bounded time. Fails on any finding.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target: the argument, else $FUZZ_SECONDS, else 30. Without TARGETs every
# target runs. Targets run side by side, $FUZZ_JOBS at a time (default: the number of
# cores), each for the full time. A run starts from the committed seeds and regression
# inputs (tests/fuzz/corpus, tests/fuzz/regressions) and from what earlier runs on this
# machine kept (build-fuzz/fuzz-corpus). A finding lands in build-fuzz/fuzz-findings/TARGET/;
# once it is fixed, copy the file into tests/fuzz/regressions/TARGET/ so every test run
# replays it. Other settings: FUZZ_INPUT_TIMEOUT (seconds per input, default 10),
# BUILD_JOBS (parallel compiles, default: the number of cores).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-30}}
[ $# -gt 0 ] && shift
build=$top/build-fuzz
jobs=${FUZZ_JOBS:-$(nproc)}
input_timeout=${FUZZ_INPUT_TIMEOUT:-10}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DKESTRONE_FUZZ=ON >/dev/null
cmake --build "$build" -j "${BUILD_JOBS:-$(nproc)}" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] && targets+=("${exe##*/fuzz_}")
  done
fi

logs=$build/fuzz-logs
mkdir -p "$logs"
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"

run_target() {
  local t=$1
  local corpus=$build/fuzz-corpus/$t findings=$build/fuzz-findings/$t
  mkdir -p "$corpus" "$findings"
  local dirs=("$corpus" "$top/tests/fuzz/corpus/$t")
  [ -d "$top/tests/fuzz/regressions/$t" ] && dirs+=("$top/tests/fuzz/regressions/$t")
  local rc=0
  # The working folder is the findings folder, so nothing a target writes lands elsewhere.
  (cd "$findings" && "$build/tests/fuzz/fuzz_$t" "${dirs[@]}" -max_total_time="$seconds" \
     -timeout="$input_timeout" -rss_limit_mb=2560 -artifact_prefix="$findings/" -print_final_stats=1) \
    >"$logs/$t.log" 2>&1 || rc=$?
  local done_line runs cov
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$logs/$t.log" | tail -1 || true)
  runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$done_line")
  cov=$(sed -nE 's/.*cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/cov \1, features \2, corpus \3/p' <<<"$done_line")
  if [ "$rc" -eq 0 ]; then
    printf 'fuzz %-18s ok      %8s runs, %s\n' "$t" "${runs:-?}" "${cov:-?}"
  else
    local finding
    finding=$(ls -t "$findings" 2>/dev/null | head -1 || true)
    printf 'fuzz %-18s FAILED  exit %s, finding %s, log %s\n' "$t" "$rc" "${finding:-none}" "$logs/$t.log"
  fi
  return "$rc"
}

failed=0
running=0
for t in "${targets[@]}"; do
  if [ ! -f "$build/tests/fuzz/fuzz_$t" ] || [ ! -x "$build/tests/fuzz/fuzz_$t" ]; then
    echo "fuzz: no target $t" >&2
    failed=1
    continue
  fi
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=$((failed + 1))
  running=$((running - 1))
done
# One plain closing line: targets without a finding, and targets with one.
echo "fuzz: $(( ${#targets[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
