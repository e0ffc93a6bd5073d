#!/usr/bin/env bash
# kestrone doctor in network namespaces of this test's own (root only): a namespace with only
# loopback, down, lacks the broadcast route; a namespace with an interface, an address and a
# default route has nothing wrong, until a program of the test's own holds UDP port 3289 there
# (a simulator bound to a loopback address only is no fault); an address added without a
# broadcast address has its network's. Every namespace is removed at the end, also on failure.
#   doctor_netns_check.sh KESTRONE NVCP_SIM
set -uo pipefail
kestrone=$1 sim=$2
check_name="doctor namespaces"
source "$(dirname "$0")/doctor_netns_support.sh"

doctor() {  # NAMESPACE ARGS...: doctor's output in the file "out", its status echoed
    local ns=$1
    shift
    ip netns exec "$prefix-$ns" "$kestrone" doctor "$@" >"$work/out" 2>"$work/err"
    echo $?
}

start_sim() {  # NAMESPACE ADDRESS LISTEN: a simulator there, its pid in stop_pids once ready
    printf '[device holder]\naddress = %s\nlisten = %s\n' "$2" "$3" >"$work/$1.ini"
    exec {fd}< <(exec ip netns exec "$prefix-$1" "$sim" --config "$work/$1.ini")
    stop_pids+=($!)
    local ready=""
    read -r -t 10 -u "$fd" ready
    [[ $ready == ready ]] || fail "the simulator in $1 did not start"
}

# ---- Only loopback, and it is down: no route for the limited broadcast.
make_namespace bare
status=$(doctor bare)
[[ $status == 1 ]] || fail "bare: exit $status, expected 1"
grep -q '^broadcast-route: no route for the limited broadcast 255.255.255.255 ' "$work/out" ||
    fail "bare: the missing broadcast route is not named: $(cat "$work/out")"
status=$(doctor bare --json)
python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
assert any(f["check"] == "broadcast-route" and f["subject"] == "255.255.255.255" for f in d["findings"]), d
assert [i["name"] for i in d["interfaces"]] == ["lo"] and not d["interfaces"][0]["up"], d' "$work/out" ||
    fail "bare: JSON $(cat "$work/out")"

# ---- An interface up with an address and a default route: nothing wrong.
make_namespace wired
wire_namespace wired 198.18.7
status=$(doctor wired)
[[ $status == 0 ]] || fail "wired: exit $status, expected 0: $(cat "$work/out")"
grep -q '^no problem found' "$work/out" || fail "wired: $(cat "$work/out")"

# ---- A simulator bound to loopback only never sees a broadcast: still nothing wrong.
start_sim wired 127.0.0.1 127.0.0.1
status=$(doctor wired)
[[ $status == 0 ]] || fail "wired with a loopback-only holder: exit $status: $(cat "$work/out")"

# ---- A program of ours on any address of the namespace: named, with its pid.
make_namespace held
wire_namespace held 198.18.8
start_sim held 198.18.8.50 any
holder=${stop_pids[-1]}
pid=$(for p in $(ip netns pids "$prefix-held"); do [[ $(cat "/proc/$p/comm") == nvcp-sim ]] && echo "$p"; done)
status=$(doctor held)
[[ $status == 1 ]] || fail "held: exit $status, expected 1"
grep -q "^port: nvcp-sim (pid $pid) holds UDP 0.0.0.0:3289: .*; fix: kill $pid\$" "$work/out" ||
    fail "held: the holder (pid $pid) is not named: $(cat "$work/out")"
kill -TERM "$holder" && wait "$holder" 2>/dev/null
status=$(doctor held)
[[ $status == 0 ]] || fail "held, after the holder ended: exit $status: $(cat "$work/out")"

# ---- An address added without a broadcast address: the kernel's broadcast route is that of
# its network (10.98.0.255), which doctor derives; with that route gone, the fix it prints
# brings the route back and leaves the address's own local route alone.
make_namespace nobrd
wire_namespace nobrd 10.98.0 ""
status=$(doctor nobrd)
[[ $status == 0 ]] || fail "nobrd: exit $status, expected 0: $(cat "$work/out")"
ip -n "$prefix-nobrd" route del broadcast 10.98.0.255 dev eth0 table local || fail "nobrd: cannot remove the route"
status=$(doctor nobrd --json)
fix=$(python3 -c '
import json, sys
print("\n".join(f["subject"] + " " + f["fix"] for f in json.load(open(sys.argv[1]))["findings"]))' "$work/out")
[[ $fix == "10.98.0.255 ip route replace broadcast 10.98.0.255 dev eth0 table local proto kernel scope link src 10.98.0.1" ]] ||
    fail "nobrd without its broadcast route: $fix"
ip netns exec "$prefix-nobrd" bash -c "${fix#* }" || fail "nobrd: the fix failed: ${fix#* }"
status=$(doctor nobrd)
[[ $status == 0 ]] || fail "nobrd after the fix: exit $status: $(cat "$work/out")"
local_routes=$(ip -n "$prefix-nobrd" route show table local)
[[ $'\n'$local_routes == *$'\nlocal 10.98.0.1 dev eth0 '* ]] ||
    fail "nobrd: the local route of 10.98.0.1 is gone: $local_routes"

finish
