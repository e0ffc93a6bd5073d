#!/usr/bin/env bash
# kestrone doctor in network namespaces of this test's own (root only): a namespace with only
# loopback, down, lacks the broadcast route; a namespace with an interface, an address and a
# default route has nothing wrong, until a program of the test's own holds UDP port 3289 there
# (a simulator bound to a loopback address only is no fault). Every namespace is removed at
# the end, also on failure.
#   doctor_netns_check.sh KESTRONE NVCP_SIM
set -uo pipefail
kestrone=$1 sim=$2
if [[ $(id -u) -ne 0 ]]; then
    echo "doctor namespaces: skipped: network namespaces need root"
    exit 77
fi

prefix=kdoc-$$-$RANDOM
namespaces=() sim_pids=()
work=$(mktemp -d)
cleanup() {
    local pid ns
    for pid in "${sim_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    for ns in "${namespaces[@]}"; do ip netns delete "$ns" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

make_namespace() {  # NAME: a new empty namespace
    namespaces+=("$prefix-$1")
    ip netns add "$prefix-$1" || { echo "cannot make namespace $prefix-$1"; exit 1; }
}

wire_namespace() {  # NAME SUBNET: lo up, eth0 (a veth pair inside) at SUBNET.1/24, default via .254
    ip -n "$prefix-$1" -batch - <<END_OF_BATCH || fail "cannot set up namespace $1"
link set lo up
link add eth0 type veth peer name peer0
link set peer0 up
link set eth0 up
address add $2.1/24 broadcast + dev eth0
route add default via $2.254
END_OF_BATCH
}

doctor() {  # NAMESPACE ARGS...: doctor's output in the file "out", its status echoed
    local ns=$1
    shift
    ip netns exec "$prefix-$ns" "$kestrone" doctor "$@" >"$work/out" 2>"$work/err"
    echo $?
}

start_sim() {  # NAMESPACE ADDRESS LISTEN: a simulator there, its pid in sim_pids once ready
    printf '[device holder]\naddress = %s\nlisten = %s\n' "$2" "$3" >"$work/$1.ini"
    exec {fd}< <(exec ip netns exec "$prefix-$1" "$sim" --config "$work/$1.ini")
    sim_pids+=($!)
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
holder=${sim_pids[-1]}
pid=$(for p in $(ip netns pids "$prefix-held"); do [[ $(cat "/proc/$p/comm") == nvcp-sim ]] && echo "$p"; done)
status=$(doctor held)
[[ $status == 1 ]] || fail "held: exit $status, expected 1"
grep -q "^port: nvcp-sim (pid $pid) holds UDP 0.0.0.0:3289: .*; fix: kill $pid\$" "$work/out" ||
    fail "held: the holder (pid $pid) is not named: $(cat "$work/out")"
kill -TERM "$holder" && wait "$holder" 2>/dev/null
status=$(doctor held)
[[ $status == 0 ]] || fail "held, after the holder ended: exit $status: $(cat "$work/out")"

if ((failures)); then
    echo "$failures doctor namespace cases failed"
    exit 1
fi
echo "doctor namespaces: all cases pass"
