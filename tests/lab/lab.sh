#!/usr/bin/env bash
# The network lab: simulated devices in network namespaces of their own, joined by
# bridges, with an admin namespace in which a command runs. Needs root. Everything it
# makes is removed when it ends, also on failure or interruption.
#
#   lab.sh --sim NVCP_SIM [--devices FILE] [--id ID] [--logs DIR] [--prefix P] -- COMMAND [ARG...]
#
#   --id ID     names this run's namespaces (default: from the process id, so runs in
#               parallel never collide); a test that looks for leftovers gives its own
#   --logs DIR  keeps the devices' request logs in DIR (default: removed with the lab)
#   --prefix P  prefix length of the two device subnets, 20 to 24 (default 24): below 24
#               subnet 1 is the /P block holding 198.18.1.0 and subnet 2 the block after
#               it (with 22: 198.18.0.0/22 and 198.18.4.0/22, router 198.18.4.254 on it),
#               so a lab holds more than 252 devices per subnet (a bridge takes at most
#               1024 ports, so about 1020 per subnet at most)
#
# Topology (all addresses inside 198.18.0.0/15, the range set aside for test networks;
# the default subnets shown):
#
#   admin 198.18.1.1 ---- wire 1 (bridge) ---- router 198.18.1.254 / 198.18.2.254 ---- wire 2
#                          |                                                         |
#            devices of subnet 1 (198.18.1.x/24)                     devices of subnet 2 (198.18.2.x/24)
#            stray devices (any other 198.18/15 address)
#
# - Subnet 1 devices share the admin's wire: they hear the limited broadcast
#   255.255.255.255, the directed broadcast 198.18.1.255 and unicasts.
# - Subnet 2 devices sit behind the router, the admin's default gateway: unicasts reach
#   them, and so does the directed broadcast 198.18.2.255 (the router forwards directed
#   broadcasts); the limited broadcast does not cross the router.
# - Stray devices sit on the admin's wire with an address of another subnet, like an
#   interface still at its factory address: they hear the limited broadcast and answer
#   it, but the admin's unicasts to them go to the router, which has no route to them.
#
# FILE holds device sections as nvcp-sim reads them; each must give `address`, which
# also decides where the device sits (above). The lab adds `listen = any` itself. One
# namespace and one nvcp-sim per device; the lab waits for each one's "ready", at most
# LAB_READY_SECONDS (default 20) for a batch of them.
#
# The command runs as root in the admin namespace with these variables set:
#   LAB_ID              the run's id; namespaces are named klab-ID-admin, -router, -switch, -devN
#   LAB_ADMIN           198.18.1.1, the admin's address
#   LAB_SUBNET1/2       198.18.1.0/24, 198.18.2.0/24 (other blocks with --prefix)
#   LAB_BROADCAST1/2    198.18.1.255, 198.18.2.255 (the blocks' last addresses)
#   LAB_DEVICES         a file of lines "NAME ADDRESS PLACE MAC NAMESPACE": PLACE is 1, 2 or
#                       stray, MAC as the file gives it ("-" when it gives none)
#   LAB_LOGS            folder of the request logs, one NAME.log per device
#
# When the command ends, or the lab is interrupted (the command is then sent SIGTERM),
# the devices are stopped by their pids, anything else still running inside the lab's namespaces is
# killed, and the namespaces (and with them every link) are deleted. The lab runs in a child
# of the shell that was started, and that shell removes whatever is left of the run's
# namespaces and their processes once the child has ended, however it ended: a shell that
# aborts (a fatal error, SIGKILL) runs no exit trap of its own.
#
# Exit status: the command's; 77 when not root (tests count that as skipped); 1 when the
# lab cannot be built; 128 + the signal when interrupted.
set -uo pipefail

readonly SKIP=77
readonly READY_SECONDS=${LAB_READY_SECONDS:-20}
readonly ADMIN=198.18.1.1 ROUTER1=198.18.1.254

die() {
    echo "lab: $*" >&2
    exit 1
}

usage() {
    echo "usage: lab.sh --sim NVCP_SIM [--devices FILE] [--id ID] [--logs DIR] [--prefix P] -- COMMAND [ARG...]" >&2
    exit 2
}

arguments=("$@")
sim="" devices_file="" run_id="" logs="" subnet_prefix=24
while [[ $# -gt 0 ]]; do
    case $1 in
        --sim) [[ $# -ge 2 ]] || usage; sim=$2; shift 2 ;;
        --devices) [[ $# -ge 2 ]] || usage; devices_file=$2; shift 2 ;;
        --id) [[ $# -ge 2 ]] || usage; run_id=$2; shift 2 ;;
        --logs) [[ $# -ge 2 ]] || usage; logs=$2; shift 2 ;;
        --prefix) [[ $# -ge 2 && $2 =~ ^2[0-4]$ ]] || usage; subnet_prefix=$2; shift 2 ;;
        --) shift; break ;;
        *) usage ;;
    esac
done
[[ $# -ge 1 ]] || usage

if [[ $(id -u) -ne 0 ]]; then
    echo "lab: skipped: network namespaces need root" >&2
    exit $SKIP
fi
command -v ip >/dev/null || die "ip (iproute2) is not installed"
[[ -x $sim ]] || die "no nvcp-sim at '$sim'"
[[ -z $run_id ]] && run_id=$(printf '%x%04x' $$ $RANDOM)
[[ $run_id =~ ^[a-z0-9]{1,12}$ ]] || die "id '$run_id' must be 1-12 lower-case letters or digits"
readonly prefix="klab-$run_id"

# ---- The guard ---------------------------------------------------------------------
# True while process $1 runs (a zombie has ended).
running() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) && [[ $state != Z ]]
}

# Kills what still runs in the run's namespaces, waits until it has ended (a few seconds
# at most) and deletes the namespaces; the id names them, so this needs nothing of the
# shell that made them.
remove_leftovers() {
    local ns pid tries
    local -a left pids=()
    mapfile -t left < <(ip netns list 2>/dev/null | awk -v p="$prefix-" 'index($1, p) == 1 { print $1 }')
    ((${#left[@]} > 0)) || return 0
    for ns in "${left[@]}"; do
        pids+=($(ip netns pids "$ns" 2>/dev/null))
    done
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        for ((tries = 0; tries < 100; tries++)); do
            running "$pid" || break
            sleep 0.05
        done
    done
    printf 'netns delete %s\n' "${left[@]}" | ip -force -batch - 2>/dev/null
}

if [[ -z ${LAB_GUARD_WORK-} ]]; then
    guard_work=$(mktemp -d "${TMPDIR:-/tmp}/klab.XXXXXX") || die "cannot make a work folder"
    # A background child ignores SIGINT, so every signal reaches it as SIGTERM; the lab's
    # status still names the signal it got.
    signal_status="" lab_pid=""
    forward() {
        signal_status=$1
        [[ -n $lab_pid ]] && kill -TERM "$lab_pid" 2>/dev/null
    }
    trap 'forward 130' INT
    trap 'forward 143' TERM
    trap 'forward 129' HUP
    LAB_GUARD_WORK=$guard_work bash "${BASH_SOURCE[0]}" --id "$run_id" "${arguments[@]}" <&0 &
    lab_pid=$!
    while :; do
        wait "$lab_pid"
        status=$?
        kill -0 "$lab_pid" 2>/dev/null || break
    done
    [[ -e $guard_work/namespaces-made ]] && remove_leftovers
    rm -rf "$guard_work"
    exit "${signal_status:-$status}"
fi

# ---- Addresses ---------------------------------------------------------------------
address_value() {  # the dotted address $1 as a number
    local IFS=.
    set -- $1
    echo $(((10#$1 << 24) | (10#$2 << 16) | (10#$3 << 8) | 10#$4))
}
dotted() {  # the number $1 as a dotted address
    echo "$((($1 >> 24) & 255)).$((($1 >> 16) & 255)).$((($1 >> 8) & 255)).$(($1 & 255))"
}
readonly block=$((1 << (32 - subnet_prefix)))
readonly admin_value=$(address_value $ADMIN) router1_value=$(address_value $ROUTER1)
readonly net1=$((admin_value & ~(block - 1) & 0xFFFFFFFF))
readonly net2=$((net1 + block))
readonly last1=$((net2 - 1)) last2=$((net2 + block - 1))
readonly ROUTER2=$(dotted $((net2 + 254)))
readonly SUBNET1=$(dotted $net1)/$subnet_prefix SUBNET2=$(dotted $net2)/$subnet_prefix
readonly BROADCAST1=$(dotted $last1) BROADCAST2=$(dotted $last2)

# ---- State and cleanup -------------------------------------------------------------
namespaces=()   # made by this run, removed at the end
sim_pids=()     # nvcp-sim processes of this run
watchdog_pid="" # stops the devices that are late to say "ready"
command_pid=""
work=""

cleanup() {
    local status=$? pid ns
    trap '' INT TERM HUP
    if [[ -n $command_pid ]]; then
        kill -TERM "$command_pid" 2>/dev/null
        wait "$command_pid" 2>/dev/null
    fi
    [[ -n $watchdog_pid ]] && kill -TERM "$watchdog_pid" 2>/dev/null
    for pid in "${sim_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null
    done
    for pid in "${sim_pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    # Whatever the command left running inside the lab would keep its namespace alive.
    for ns in "${namespaces[@]}"; do
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null
        done
    done
    if [[ ${#namespaces[@]} -gt 0 ]]; then
        printf 'netns delete %s\n' "${namespaces[@]}" | ip -force -batch - 2>/dev/null
    fi
    [[ -n $work ]] && rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# ---- Devices -----------------------------------------------------------------------
dev_name=() dev_address=() dev_mac=() dev_place=() dev_config=()

# Where a device with this address sits: 1, 2 or stray; fails outside the lab's range and
# on a subnet's own addresses (its first and last, the admin's, the router's). A stray
# device keeps a /24 of its own, so .0, .254 and .255 are not for it either.
place_of() {
    local a=$1 o1 o2 o3 o4 v
    [[ $a =~ ^([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})$ ]] || return 1
    o1=${BASH_REMATCH[1]} o2=${BASH_REMATCH[2]} o3=${BASH_REMATCH[3]} o4=${BASH_REMATCH[4]}
    ((o1 == 198 && (o2 == 18 || o2 == 19) && o3 <= 255 && o4 <= 255)) || return 1
    v=$(address_value "$a")
    if ((v >= net1 && v <= last1)); then
        ((v != net1 && v != last1 && v != admin_value && v != router1_value)) && echo 1
    elif ((v >= net2 && v <= last2)); then
        ((v != net2 && v != last2 && v != net2 + 254)) && echo 2
    else
        ((o4 >= 1 && o4 <= 253)) && echo stray
    fi
}

read_devices() {
    local line key value n=-1 number=0
    while IFS= read -r line || [[ -n $line ]]; do
        ((++number))
        line=${line#"${line%%[![:space:]]*}"}
        line=${line%"${line##*[![:space:]]}"}
        if [[ -z $line || $line == \#* || $line == \;* ]]; then
            continue
        elif [[ $line =~ ^\[device([[:space:]]+([^]]*))?\]$ ]]; then
            ((++n))
            dev_name[n]=${BASH_REMATCH[2]:-device$((n + 1))}
            dev_name[n]=${dev_name[n]%"${dev_name[n]##*[![:space:]]}"}
            [[ ${dev_name[n]} =~ ^[A-Za-z0-9_.-]+$ ]] || die "$devices_file:$number: device name '${dev_name[n]}' is not a plain word"
            dev_address[n]="" dev_mac[n]=- dev_config[n]="${line}"$'\n'
            continue
        fi
        ((n >= 0)) || die "$devices_file:$number: entry before the first [device] section"
        key=${line%%=*} value=${line#*=}
        key=${key%"${key##*[![:space:]]}"}
        value=${value#"${value%%[![:space:]]*}"}
        case $key in
            listen) continue ;;  # the lab binds every device to any address
            address) dev_address[n]=$value ;;
            mac) dev_mac[n]=$value ;;
        esac
        dev_config[n]+="${line}"$'\n'
    done <"$devices_file"
    local i
    declare -A seen=()
    for i in "${!dev_name[@]}"; do
        [[ -z ${seen[${dev_name[i]}]-} ]] || die "two devices are named ${dev_name[i]}"
        seen[${dev_name[i]}]=1
        [[ -n ${dev_address[i]} ]] || die "device ${dev_name[i]} has no address"
        dev_place[i]=$(place_of "${dev_address[i]}") ||
            die "device ${dev_name[i]}: address ${dev_address[i]} is not a lab address (198.18.0.0/15, not a subnet's first or last, the admin's or a router's)"
        dev_config[i]+="listen = any"$'\n'
    done
}

if [[ -n $devices_file ]]; then
    [[ -r $devices_file ]] || die "cannot read $devices_file"
    read_devices
fi

# ---- Namespaces and links ----------------------------------------------------------
work=$LAB_GUARD_WORK
unset LAB_GUARD_WORK  # a lab started by the command guards itself
[[ -z $logs ]] && logs=$work/logs
mkdir -p "$logs" || die "cannot make $logs"

admin_ns=$prefix-admin switch_ns=$prefix-switch router_ns=$prefix-router
all_ns=("$admin_ns" "$switch_ns" "$router_ns")
for i in "${!dev_name[@]}"; do
    all_ns+=("$prefix-dev$((i + 1))")
done
for ns in "${all_ns[@]}"; do
    [[ -e /run/netns/$ns ]] && die "namespace $ns exists already"
done
# Recorded before they exist so an interruption half-way still removes them; the mark
# lets the guard remove them too (never namespaces of this id that another run made).
namespaces=("${all_ns[@]}")
: >"$work/namespaces-made"
printf 'netns add %s\n' "${all_ns[@]}" | ip -batch - || die "cannot create the namespaces"

# The switch holds the two wires; every other namespace gets one veth end named eth0
# (the router two, eth1 and eth2), so nothing is ever created in the host's namespace.
# No IPv6 addresses: the lab speaks IPv4 only and stays quiet otherwise.
{
    echo "link add br1 type bridge stp_state 0 forward_delay 0"
    echo "link add br2 type bridge stp_state 0 forward_delay 0"
    echo "link set br1 addrgenmode none up"
    echo "link set br2 addrgenmode none up"
    echo "link add admin type veth peer name eth0 netns $admin_ns"
    echo "link add router1 type veth peer name eth1 netns $router_ns"
    echo "link add router2 type veth peer name eth2 netns $router_ns"
    echo "link set admin master br1 addrgenmode none up"
    echo "link set router1 master br1 addrgenmode none up"
    echo "link set router2 master br2 addrgenmode none up"
    for i in "${!dev_name[@]}"; do
        wire=1
        [[ ${dev_place[i]} == 2 ]] && wire=2
        echo "link add d$((i + 1)) type veth peer name eth0 netns $prefix-dev$((i + 1))"
        echo "link set d$((i + 1)) master br$wire addrgenmode none up"
    done
} | ip -n "$switch_ns" -batch - || die "cannot build the wires"

# Configures one end namespace: its address on eth0 and its routes (batch lines on stdin).
configure() {
    local ns=$1
    { echo "link set lo up"; cat; } | ip -n "$ns" -batch - || die "cannot configure $ns"
}

configure "$admin_ns" <<EOF
link set eth0 addrgenmode none up
address add $ADMIN/$subnet_prefix broadcast + dev eth0
route add default via $ROUTER1
EOF
configure "$router_ns" <<EOF
link set eth1 addrgenmode none up
link set eth2 addrgenmode none up
address add $ROUTER1/$subnet_prefix broadcast + dev eth1
address add $ROUTER2/$subnet_prefix broadcast + dev eth2
EOF
# Routing, and forwarding of directed broadcasts from wire 1 onto wire 2; these settings
# belong to the router's namespace alone.
ip netns exec "$router_ns" sh -c '
    echo 1 >/proc/sys/net/ipv4/ip_forward &&
    echo 1 >/proc/sys/net/ipv4/conf/all/bc_forwarding &&
    echo 1 >/proc/sys/net/ipv4/conf/eth1/bc_forwarding' || die "cannot make $router_ns a router"

for i in "${!dev_name[@]}"; do
    ns=$prefix-dev$((i + 1))
    case ${dev_place[i]} in
        1) route="" length=$subnet_prefix ;;
        2) route="route add default via $ROUTER2" length=$subnet_prefix ;;
        stray) route="route add $SUBNET1 dev eth0 scope link" length=24 ;;
    esac
    configure "$ns" <<EOF
link set eth0 addrgenmode none up
address add ${dev_address[i]}/$length broadcast + dev eth0
$route
EOF
done

# ---- Simulated devices -------------------------------------------------------------
# They start in batches, each waited for before the next: a batch's readiness pipes are
# read and closed again, so the lab never holds more than a batch of them. The reads
# block in read(2): `read -t` would select() on the pipe, which aborts the shell once a
# descriptor lies above FD_SETSIZE (1024). A watchdog instead stops the batch's devices
# that have said nothing after READY_SECONDS, which ends their output and so the read.
readonly START_BATCH=200

# Stops the devices $@ after READY_SECONDS unless it is stopped first.
watch_start() {
    local sleeper
    sleep "$READY_SECONDS" &
    sleeper=$!
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    wait "$sleeper" && kill -TERM "$@" 2>/dev/null
}

start_devices() {  # start_devices FIRST END: the devices FIRST .. END-1
    local first=$1 end=$2 i ns name fd line
    local -a fds=()
    for ((i = first; i < end; i++)); do
        ns=$prefix-dev$((i + 1))
        name=${dev_name[i]}
        printf '%s' "${dev_config[i]}" >"$work/$name.ini"
        : >"$logs/$name.log"
        exec {fd}< <(exec ip netns exec "$ns" "$sim" --config "$work/$name.ini" --log "$logs/$name.log" \
            2>"$work/$name.err")
        sim_pids+=($!)
        fds[i]=$fd
        echo "$name ${dev_address[i]} ${dev_place[i]} ${dev_mac[i]} $ns" >>"$work/devices"
    done
    watch_start "${sim_pids[@]:first}" &
    watchdog_pid=$!
    for ((i = first; i < end; i++)); do
        line=""
        fd=${fds[i]}
        read -r -u "$fd" line
        exec {fd}<&-
        [[ $line == ready ]] || die "device ${dev_name[i]} did not start: $(cat "$work/${dev_name[i]}.err")"
    done
    kill -TERM "$watchdog_pid" 2>/dev/null
    wait "$watchdog_pid" 2>/dev/null
    watchdog_pid=""
}

: >"$work/devices"
for ((first = 0; first < ${#dev_name[@]}; first += START_BATCH)); do
    end=$((first + START_BATCH))
    ((end > ${#dev_name[@]})) && end=${#dev_name[@]}
    start_devices "$first" "$end"
done

# ---- The command -------------------------------------------------------------------
# Run in the background and waited for, so a signal to the lab is handled at once.
LAB_ID=$run_id LAB_ADMIN=$ADMIN LAB_SUBNET1=$SUBNET1 LAB_SUBNET2=$SUBNET2 \
    LAB_BROADCAST1=$BROADCAST1 LAB_BROADCAST2=$BROADCAST2 \
    LAB_DEVICES=$work/devices LAB_LOGS=$logs \
    ip netns exec "$admin_ns" "$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit $status
