#!/usr/bin/env bash
# Two copies of KestroneCfg on a headless Wayland compositor (weston), in an empty network
# namespace of the test's own (the first copy searches by broadcast as its window opens):
# - the second copy hands the activation token its launcher gave it to the first copy over
#   the raise channel, then shows entry 20035; the first copy raises its window with that
#   token (through the compositor's xdg-activation where it offers it), and its window stays
#   the only main window;
# - a sibling tool started beside the first copy (it tries the lock the first copy holds for
#   it) makes the first copy come forward with entry 20035, where no window title can be
#   looked up.
# The compositor's protocol log (weston --debug, scope proto) shows which windows each client
# made. A headless compositor has no input, so the second copy's message cannot be answered:
# the copy is stopped by its pid once it shows it.
set -uo pipefail
program=$1
# The sanitizer builds' suppressions of reports inside system libraries, as for the X11 test.
lsan_suppressions=$2 asan_suppressions=$3
resources=$(dirname "$program")/Resources
for tool in weston weston-debug unshare flock; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done
compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null ||
  { echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"; exit 77; }
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the empty network namespace needs root"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/inside.sh" <<'INSIDE'
set -uo pipefail
work=$1 program=$2 resources=$3 lsan_suppressions=$4 asan_suppressions=$5
pids=()
cleanup() { for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; wait "${pids[i]}" 2>/dev/null; done; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Waits up to 60 s for a condition; false at once when the process named by $2 has ended.
wait_for() {
  local condition=$1 pid=${2:-}
  for _ in $(seq 600); do
    eval "$condition" && return 0
    [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null && { eval "$condition"; return; }
    sleep 0.1
  done
  return 1
}
ip link set lo up
run=$work/run
mkdir -p "$run" "$work/config1" "$work/config2" "$work/dev" "$work/sys"
chmod 700 "$run"
export XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=kestrone-wayland
weston --backend=headless-backend.so --socket=$WAYLAND_DISPLAY --debug --no-config --idle-time=0 \
  >"$work/weston.log" 2>&1 </dev/null &
pids+=($!)
wait_for '[ -S "$run/$WAYLAND_DISPLAY" ]' "${pids[-1]}" || { echo "FAIL: weston did not start: $(cat "$work/weston.log")"; exit 1; }
weston-debug proto -o "$work/proto.log" >/dev/null 2>&1 </dev/null &
pids+=($!)
wait_for '[ -e "$work/proto.log" ]' "${pids[-1]}" || { echo "FAIL: the compositor's protocol log did not start"; exit 1; }

window() {  # NAME CONFIG [VAR=VALUE...]: a copy on the compositor, its own pid in pids
  local name=$1 config=$2; shift 2
  env -u DISPLAY QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME="$work/$config" LANG=en_US.UTF-8 \
    KESTRONE_DEV_ROOT="$work/dev" KESTRONE_SYSFS_ROOT="$work/sys" \
    LSAN_OPTIONS="suppressions=$lsan_suppressions" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}suppressions=$asan_suppressions" \
    QT_LOGGING_RULES='kestrone.instance.info=true;kestrone.messagebox.info=true' "$@" "$program" \
    >"$work/$name.out" 2>"$work/$name.err" </dev/null &
  pids+=($!)
}
# Clients that made a main window (its minimum size is 640 x 480), one line each.
main_windows() { grep -o 'client 0x[0-9a-f]* rq xdg_toplevel@[0-9]*\.set_min_size(640, 480)' "$work/proto.log" | sort -u; }
# The text of 20035 up to its line break, as the copies show it in English.
already_running=$(sed -n 's/^20035="\(.*\)"$/\1/p' "$resources/EN/String.ini" | sed 's/\\n.*//')
[ -n "$already_running" ] || { echo "FAIL: no entry 20035 in $resources/EN/String.ini"; exit 1; }

window first config1
first=${pids[-1]}
wait_for '[ -S "$run/KestroneCfg.socket" ] && [ "$(main_windows | wc -l)" -ge 1 ]' "$first" ||
  { echo "FAIL: the first copy's window did not open: $(cat "$work/first.err")"; exit 1; }

window second config2 XDG_ACTIVATION_TOKEN=kestrone-launch-token-42
second=${pids[-1]}
if wait_for 'grep -qF "$already_running" "$work/second.err"' "$second"; then
  echo "the second copy shows 20035"
else
  fail "the second copy did not show 20035: $(cat "$work/second.err")"
fi
if wait_for 'grep -q "raising the main window with an activation token" "$work/first.err"' "$first"; then
  echo "the first copy raises its window with the second copy's token"
else
  fail "the first copy was not asked to raise itself with a token: $(cat "$work/first.err")"
fi
if grep -q '"xdg_activation_v1"' "$work/proto.log"; then
  wait_for 'grep -q "xdg_activation_v1@[0-9]*\.activate(\"kestrone-launch-token-42\"" "$work/proto.log"' "$first" ||
    fail "the compositor offers xdg-activation, but the first copy did not activate with the token"
else
  echo "note: this compositor offers no xdg-activation; the first copy raised itself on the channel's request alone"
fi
wait_for 'grep -q "rq xdg_toplevel@[0-9]*\.set_title" <(grep -v "$(main_windows | head -1 | cut -d" " -f2)" "$work/proto.log")' "$second" ||
  fail "the compositor saw no window of the second copy"
[ "$(main_windows | wc -l)" -eq 1 ] || fail "more than one main window: $(main_windows)"
kill "$second"; wait "$second" 2>/dev/null; unset 'pids[-1]'
grep -q "raising the main window" "$work/second.err" && fail "the second copy raised a window of its own"

# A sibling tool starts: it tries its lock, which the first copy holds, and is refused.
flock -n "$run/Toleko.lock" true && fail "the first copy does not hold the sibling's lock"
if wait_for '[ "$(grep -cF "$already_running" "$work/first.err")" -ge 1 ] &&
             grep -q "raising the main window without an activation token" "$work/first.err"' "$first"; then
  echo "a sibling's start makes the first copy come forward with 20035"
else
  fail "the first copy did not notice the sibling's start: $(cat "$work/first.err")"
fi
[ "$(main_windows | wc -l)" -eq 1 ] || fail "more than one main window: $(main_windows)"
[ -s "$work/first.out" ] && fail "the first copy wrote to standard output: $(head -c 300 "$work/first.out")"
exit $((failures > 0))
INSIDE
unshare --net bash "$work/inside.sh" "$work" "$program" "$resources" "$lsan_suppressions" "$asan_suppressions"
status=$?
[ "$status" -eq 0 ] && echo "Wayland: one main window, raised on the second copy's request, and the sibling's start noticed"
exit "$status"
