#!/usr/bin/env bash
# The window program's command line, as real runs without a display: --help, --version and
# wrong options are answered on the terminal with GNU statuses; the window opens with Qt's
# own -platform option; the protocol trace goes to --trace's file or, with KESTRONE_TRACE=1,
# to standard error, and never to standard output. Runs that open the window do so in an
# empty network namespace of their own (the window searches by broadcast as it opens).
set -uo pipefail
program=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# No display of any kind, and folders of the test's own.
mkdir -p "$work/config" "$work/run"
chmod 700 "$work/run"
quiet_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config"
           XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8)

# Table: arguments | status | what standard output starts with | what standard error holds
while IFS='|' read -r args status out err; do
  read -r -a argv <<<"$args"
  "${quiet_env[@]}" "$program" "${argv[@]}" >"$work/out" 2>"$work/err" </dev/null
  got=$?
  [ "$got" = "$status" ] || fail "KestroneCfg $args: status $got, not $status: $(cat "$work/err")"
  if [ -n "$out" ]; then
    head -n 1 "$work/out" | grep -qF -- "$out" || fail "KestroneCfg $args: standard output does not start with '$out': $(cat "$work/out")"
  else
    [ -s "$work/out" ] && fail "KestroneCfg $args: something on standard output: $(cat "$work/out")"
  fi
  if [ -n "$err" ]; then
    grep -qF -- "$err" "$work/err" || fail "KestroneCfg $args: standard error lacks '$err': $(cat "$work/err")"
    grep -q '^Usage: KestroneCfg' "$work/err" || fail "KestroneCfg $args: no usage line on standard error"
  else
    [ -s "$work/err" ] && fail "KestroneCfg $args: something on standard error: $(cat "$work/err")"
  fi
done <<'TABLE'
--help|0|Usage: KestroneCfg|
-h|0|Usage: KestroneCfg|
--version|0|KestroneCfg |
-platform offscreen --help|0|Usage: KestroneCfg|
--bogus|2||unrecognized option '--bogus'
-bogus|2||unrecognized option '-bogus'
stray|2||unexpected argument 'stray'
--trace|2||option '--trace' requires an argument
-platform|2||option '-platform' requires an argument
TABLE

# The help ends as GNU programs' help does, with where to report bugs.
"${quiet_env[@]}" "$program" --help >"$work/out" 2>/dev/null </dev/null
tail -n 1 "$work/out" | grep -qx 'Report bugs to: kestrone@norva.example' ||
  fail "KestroneCfg --help does not end with where to report bugs: $(tail -n 2 "$work/out")"

"${quiet_env[@]}" "$program" --trace "$work/no/such/folder/trace" >/dev/null 2>"$work/err" </dev/null
[ $? = 1 ] || fail "an unopenable trace file gives status 1"
grep -qF "cannot open the trace file" "$work/err" || fail "an unopenable trace file is named: $(cat "$work/err")"

if [ "$(id -u)" -ne 0 ] && ! unshare --user --map-root-user --net true 2>/dev/null; then
  echo "SKIP: the window runs need an empty network namespace (root or user namespaces)"
  [ "$failures" -eq 0 ] && exit 77
  exit 1
fi
netns=(unshare --net)
[ "$(id -u)" -ne 0 ] && netns=(unshare --user --map-root-user --net)

# Starts the window in the background; its own pid lands in pids.
start_window() {
  local name=$1; shift
  rm -rf "$work/run/"* "$work/config/"*
  "${netns[@]}" "${quiet_env[@]}" "$@" "$program" -platform offscreen "${window_args[@]}" \
    >"$work/$name.out" 2>"$work/$name.err" </dev/null &
  pids+=($!)
}
# Waits up to 60 s for the file to show the trace of the start's port listing.
wait_for_trace() {
  for _ in $(seq 600); do
    grep -qF 'NCFListPort()' "$1" 2>/dev/null && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
stop_window() { kill "${pids[-1]}" 2>/dev/null; wait "${pids[-1]}" 2>/dev/null; unset 'pids[-1]'; }

window_args=(--trace "$work/trace")
start_window to-file
if wait_for_trace "$work/trace"; then
  [ -s "$work/to-file.out" ] && fail "with --trace, standard output holds: $(head -c 300 "$work/to-file.out")"
  grep -qF 'NCFListPort()' "$work/to-file.err" && fail "with --trace, the trace went to standard error too"
  [ "$(stat -c %a "$work/trace")" = 600 ] || fail "the trace file is readable by others: $(stat -c %a "$work/trace")"
else
  fail "the window's trace never reached --trace's file: $(cat "$work/to-file.err")"
fi
stop_window

window_args=()
start_window to-stderr KESTRONE_TRACE=1
if wait_for_trace "$work/to-stderr.err"; then
  [ -s "$work/to-stderr.out" ] && fail "with KESTRONE_TRACE=1, standard output holds: $(head -c 300 "$work/to-stderr.out")"
else
  fail "with KESTRONE_TRACE=1 the window's trace never reached standard error: $(cat "$work/to-stderr.err")"
fi
stop_window

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "window program command line: answered without a display, trace only where asked"
