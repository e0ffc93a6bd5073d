#!/usr/bin/env bash
# The lab removes everything it made, whichever way it ends: the command succeeds or
# fails, a device cannot start, the device file is refused, or the lab is interrupted.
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
links_before=$(host_links)

# Checks that nothing of run `id` is left: namespaces, simulator processes, host links.
expect_clean() {
    local why=$1 id=$2 pid
    if ip netns list | grep -q "^klab-$id-"; then
        fail "$why: namespaces left: $(ip netns list | grep "^klab-$id-" | paste -sd' ')"
    fi
    if [[ -s $work/$id.pids ]]; then
        for pid in $(cat "$work/$id.pids"); do
            kill -0 "$pid" 2>/dev/null && fail "$why: process $pid still runs"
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

# Interrupted while the command runs: the command waits on a pipe nobody writes to.
id=c$$int before=$failures
mkfifo "$work/started" "$work/never"
"$lab" --sim "$sim" --devices "$devices" --id "$id" -- \
    sh -c "$record_pids >$work/$id.pids; echo \$\$ >$work/$id.command; echo up >$work/started; read x <$work/never" \
    >"$work/out" 2>&1 &
lab_pid=$!
exec {started}<>"$work/started"  # opened read-write so a lab that dies early cannot block us
read -r -t 60 -u "$started" _ || fail "interrupted lab: the command never started: $(cat "$work/out")"
command_pid=$(cat "$work/$id.command")
kill -TERM "$lab_pid"
wait "$lab_pid"
status=$?
[[ $status == 143 ]] || fail "interrupted lab: exit status $status, expected 143: $(cat "$work/out")"
kill -0 "$command_pid" 2>/dev/null && fail "interrupted lab: its command $command_pid still runs"
expect_clean "an interrupted lab" "$id"
((failures == before)) && echo "ok: an interrupted lab"

exit $((failures > 0))
