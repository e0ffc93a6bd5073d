#!/usr/bin/env bash
# The lab removes everything it made, whichever way it ends: the command succeeds or
# fails, a device cannot start or never says it is ready, the device file is refused, the
# lab's shell is killed outright, or the lab is interrupted; and it starts its devices with
# descriptors above FD_SETSIZE open.
# Needs root; exits 77 (skipped) otherwise.
#   lab_cleanup_check.sh LAB_SH NVCP_SIM DEVICES_FILE
set -uo pipefail
lab=$1 sim=$2 devices=$3
if [[ $(id -u) -ne 0 ]]; then
    echo "lab cleanup check: skipped: network namespaces need root" >&2
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/klabcheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
run=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

host_links() { ip -o link show | cut -d: -f2 | sort; }

# True while process $1 runs (a zombie, left for its new parent to reap, has ended).
running() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) && [[ $state != Z ]]
}
links_before=$(host_links)

# Checks that nothing of run `id` is left: namespaces, simulator processes, host links.
expect_clean() {
    local why=$1 id=$2 pid
    if ip netns list | grep -q "^klab-$id-"; then
        fail "$why: namespaces left: $(ip netns list | grep "^klab-$id-" | paste -sd' ')"
    fi
    if [[ -s $work/$id.pids ]]; then
        for pid in $(cat "$work/$id.pids"); do
            running "$pid" && fail "$why: process $pid still runs"
        done
    fi
    [[ $(host_links) == "$links_before" ]] || fail "$why: the host's links changed"
}

# Runs the lab with `id` and checks its exit status and that it left nothing.
expect_run() {  # expect_run WHY STATUS DEVICES COMMAND...
    local why=$1 want=$2 file=$3 status before=$failures
    shift 3
    run=$((run + 1))
    local id=c$$r$run
    "$lab" --sim "$sim" --devices "$file" --id "$id" -- "$@" >"$work/out" 2>&1
    status=$?
    [[ $status == "$want" ]] || fail "$why: exit status $status, expected $want: $(cat "$work/out")"
    expect_clean "$why" "$id"
    ((failures == before)) && echo "ok: $why"
}

# The command records the pids of the simulators so expect_clean can look for them.
record_pids='for ns in $(ip netns list | grep -o "^klab-$LAB_ID-dev[0-9]*"); do ip netns pids $ns; done'

expect_run "a command that succeeds" 0 "$devices" \
    sh -c "$record_pids >$work/c$$r1.pids"
expect_run "a failing command's status is the lab's" 3 "$devices" \
    sh -c "$record_pids >$work/c$$r2.pids; exit 3"

printf '[device bad]\naddress = 198.18.1.20\nno-such-key = 1\n' >"$work/bad.ini"
expect_run "a device that cannot start" 1 "$work/bad.ini" true
grep -q "device bad did not start" "$work/out" || fail "the lab does not say which device failed"

printf '[device outside]\naddress = 192.0.2.1\n' >"$work/outside.ini"
expect_run "an address outside the lab's range is refused" 1 "$work/outside.ini" true

# A simulator that never says "ready" (nor ends) is stopped after the lab's wait.
printf '#!/bin/sh\necho $$ >>%s/mute.pids\nexec sleep 600\n' "$work" >"$work/mute-sim"
chmod +x "$work/mute-sim"
run=$((run + 1)) id=c$$r$run before=$failures
LAB_READY_SECONDS=2 "$lab" --sim "$work/mute-sim" --devices "$devices" --id "$id" -- true >"$work/out" 2>&1
status=$?
[[ $status == 1 ]] || fail "a device that never says ready: exit status $status, expected 1: $(cat "$work/out")"
grep -q "did not start" "$work/out" || fail "a device that never says ready is not named: $(cat "$work/out")"
for pid in $(cat "$work/mute.pids" 2>/dev/null); do
    running "$pid" && fail "a device that never says ready still runs ($pid)"
done
[[ -s $work/mute.pids ]] || fail "a device that never says ready was never started"
expect_clean "a device that never says ready" "$id"
((failures == before)) && echo "ok: a device that never says ready"

# The lab started with descriptors above FD_SETSIZE open: its readiness pipes lie above it.
run=$((run + 1)) id=c$$r$run before=$failures
(
    for _ in $(seq 1100); do exec {spare}</dev/null; done
    exec "$lab" --sim "$sim" --devices "$devices" --id "$id" -- sh -c "$record_pids >$work/$id.pids"
) >"$work/out" 2>&1
status=$?
[[ $status == 0 ]] || fail "descriptors above FD_SETSIZE: exit status $status, expected 0: $(cat "$work/out")"
expect_clean "descriptors above FD_SETSIZE" "$id"
((failures == before)) && echo "ok: descriptors above FD_SETSIZE"

# Starts the lab of `id` in the background with a command that records the simulators,
# its own pid and that of the lab's shell, then waits on a pipe nobody writes to; returns
# once the command runs, with lab_pid and command_pid set.
start_waiting_lab() {
    local id=$1 started
    mkfifo "$work/$id.started" "$work/$id.never"
    "$lab" --sim "$sim" --devices "$devices" --id "$id" -- \
        sh -c "$record_pids >$work/$id.pids; echo \$\$ >$work/$id.command; echo \$PPID >$work/$id.shell; echo up >$work/$id.started; read x <$work/$id.never" \
        >"$work/out" 2>&1 &
    lab_pid=$!
    exec {started}<>"$work/$id.started"  # opened read-write so a lab that dies early cannot block us
    read -r -t 60 -u "$started" _ || fail "$id: the command never started: $(cat "$work/out")"
    exec {started}<&-
    command_pid=$(cat "$work/$id.command" 2>/dev/null)
}

# Waits for the lab started above and checks its status and that it left nothing.
expect_ended() {  # expect_ended WHY ID STATUS
    local why=$1 id=$2 want=$3 status before=$failures
    wait "$lab_pid"
    status=$?
    [[ $status == "$want" ]] || fail "$why: exit status $status, expected $want: $(cat "$work/out")"
    [[ -n $command_pid ]] && running "$command_pid" && fail "$why: its command $command_pid still runs"
    expect_clean "$why" "$id"
    ((failures == before)) && echo "ok: $why"
}

# The lab's shell killed outright while the command runs: no trap of its runs, and what
# it made is still removed.
start_waiting_lab c$$kill
kill -KILL "$(cat "$work/c$$kill.shell")"
expect_ended "a lab whose shell is killed" c$$kill 137

# Interrupted while the command runs.
start_waiting_lab c$$int
kill -TERM "$lab_pid"
expect_ended "an interrupted lab" c$$int 143

exit $((failures > 0))
