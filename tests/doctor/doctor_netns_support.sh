# Helpers of the doctor's checks in network namespaces of their own, sourced by them. Without
# root such a check is reported as skipped (status 77). Every namespace made with
# make_namespace, every process in `stop_pids` and the folder `work` are removed at the end,
# also on failure.
#   check_name   set before sourcing: how the check names itself in its messages
if [[ $(id -u) -ne 0 ]]; then
    echo "$check_name: skipped: network namespaces need root"
    exit 77
fi

prefix=kdoc-$$-$RANDOM
namespaces=() stop_pids=()
work=$(mktemp -d)
cleanup() {
    local pid ns
    for pid in "${stop_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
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

make_namespace() {  # NAME: a new empty namespace, $prefix-NAME
    namespaces+=("$prefix-$1")
    ip netns add "$prefix-$1" || { echo "cannot make namespace $prefix-$1"; exit 1; }
}

# NAME SUBNET [BROADCAST]: lo up, eth0 (a veth pair inside) at SUBNET.1/24 with BROADCAST
# (default "broadcast +", the network's; empty: none given), default route via SUBNET.254.
wire_namespace() {
    ip -n "$prefix-$1" -batch - <<END_OF_BATCH || fail "cannot set up namespace $1"
link set lo up
link add eth0 type veth peer name peer0
link set peer0 up
link set eth0 up
address add $2.1/24 ${3-broadcast +} dev eth0
route add default via $2.254
END_OF_BATCH
}

finish() {
    if ((failures)); then
        echo "$failures $check_name cases failed"
        exit 1
    fi
    echo "$check_name: all cases pass"
}
