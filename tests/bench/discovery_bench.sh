#!/usr/bin/env bash
# The discovery benchmark: N simulated boards, half on each of the lab's two subnets, found
# in each run by a bare client (the network's own pace), by a reference client that makes
# the engine's exchanges for every board all at once, and by the search engine. Prints
# each run's figures and, over the runs, min/median/max of each. No figure is judged: it
# measures, it does not assert.
#
#   discovery_bench.sh [--devices N] [--silent K] [--late L] [--timeout S] [--runs R] [--prefix P]
#                      (--build DIR | --sim NVCP_SIM --bare BARE --reference REF --engine ENGINE)
#
#   --devices N   boards to simulate, 1 to 2000 (default 250): up to 504 on the lab's two /24
#                 subnets (252 each), more on two /22 subnets (lab.sh --prefix 22)
#   --prefix P    the subnets' prefix length, 24 or 22 (default: 24 up to 504 boards, else 22)
#   --silent K    of them, boards that answer the discovery and no follow-up query (default 0)
#   --late L      of them, boards that answer everything 300 ms late (default 0)
#   --timeout S   the search timeout of each follow-up exchange (default 2)
#   --runs R      runs in the one lab (default 5)
#   --build DIR   a build folder holding nvcp-sim and the three benchmark programs
#
# Silent and late boards are spread evenly over both subnets. Needs root (the lab's network
# namespaces); exits 77 without. Exit status 1 when a program did not get all N boards,
# so a smoke run still fails when discovery breaks.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
devices=250 silent=0 late=0 timeout=2 runs=5 subnet_prefix="" sim="" bare="" reference="" engine=""
usage() {
    echo "usage: discovery_bench.sh [--devices N] [--silent K] [--late L] [--timeout S] [--runs R] [--prefix P]" \
        "(--build DIR | --sim NVCP_SIM --bare BARE --reference REF --engine ENGINE)" >&2
    exit 2
}
number() { [[ $2 =~ ^[0-9]+$ ]] || { echo "discovery_bench: $1 needs a number" >&2; exit 2; }; }
while [[ $# -gt 0 ]]; do
    [[ $# -ge 2 ]] || usage
    case $1 in
        --devices) number "$1" "$2"; devices=$2 ;;
        --silent) number "$1" "$2"; silent=$2 ;;
        --late) number "$1" "$2"; late=$2 ;;
        --timeout) number "$1" "$2"; timeout=$2 ;;
        --runs) number "$1" "$2"; runs=$2 ;;
        --prefix) [[ $2 == 22 || $2 == 24 ]] || usage; subnet_prefix=$2 ;;
        --build) sim=$2/Src/DeviceSim/nvcp-sim bare=$2/tests/bench/discovery-bench-bare
            reference=$2/tests/bench/discovery-bench-reference engine=$2/tests/bench/discovery-bench-engine ;;
        --sim) sim=$2 ;;
        --bare) bare=$2 ;;
        --reference) reference=$2 ;;
        --engine) engine=$2 ;;
        *) usage ;;
    esac
    shift 2
done
[[ -n $sim && -n $bare && -n $reference && -n $engine ]] || usage
((devices >= 1 && devices <= 2000)) || { echo "discovery_bench: N must be 1 to 2000" >&2; exit 2; }
[[ -z $subnet_prefix ]] && { ((devices <= 504)) && subnet_prefix=24 || subnet_prefix=22; }
((subnet_prefix == 22 || devices <= 504)) || { echo "discovery_bench: two /24 subnets hold 504 boards" >&2; exit 2; }
((silent + late <= devices && timeout >= 1 && runs >= 1)) || usage
for program in "$bare" "$reference" "$engine"; do
    [[ -x $program ]] || { echo "discovery_bench: no program at $program" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kbench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The lab's subnets: 198.18.1.0/24 and 198.18.2.0/24, or for more boards than they hold
# 198.18.0.0/22 and 198.18.4.0/22 (admin 198.18.1.1 and router 198.18.1.254 on the first,
# router 198.18.4.254 on the second; --prefix 22 chooses them for fewer boards too). The
# host numbers of each subnet skip its own addresses.
if ((subnet_prefix == 24)); then
    base1=$(((198 << 24) | (18 << 16) | (1 << 8))) base2=$((base1 + 256))
else
    base1=$(((198 << 24) | (18 << 16))) base2=$((base1 + 1024))
fi
reserved() {  # reserved S OFFSET: the subnet's own address at this offset from its base
    local s=$1 o=$2
    if ((subnet_prefix == 24)); then
        ((o < 2 || o > 253))
    elif ((s == 1)); then
        ((o == 0 || o == 257 || o == 510 || o == 1023))
    else
        ((o == 0 || o == 254 || o == 1023))
    fi
}
next_host=(0 1 1)  # per subnet, the offset last handed out
host_address() {  # host_address S: the next free address of subnet S, its offset in $host
    local s=$1 o=${next_host[$1]} base
    while o=$((o + 1)); reserved "$s" "$o"; do :; done
    next_host[s]=$o host=$o
    ((s == 1)) && base=$base1 || base=$base2
    address="$((base >> 24)).$(((base >> 16) & 255)).$((((base + o) >> 8) & 255)).$(((base + o) & 255))"
}

# Boards answering with the extended block and the short board status: two follow-up
# exchanges each (the reachability check and the status). Subnet 1 gets the odd one. The
# MAC 02:00:5E:RS:HH:LL tells the role R (4 healthy, 5 silent, 6 late) and the subnet S.
first=$(((devices + 1) / 2))
# board J of M on a subnet is one of the K of a role when J hits an even spacing of K over M
spread() {  # spread J M K
    local j=$1 m=$2 k=$3
    ((k > 0)) && (((j * k) / m != ((j + 1) * k) / m))
}
for ((i = 0; i < devices; ++i)); do
    if ((i < first)); then
        subnet=1 j=$i m=$first ks=$(((silent + 1) / 2)) kl=$(((late + 1) / 2))
    else
        subnet=2 j=$((i - first)) m=$((devices - first)) ks=$((silent / 2)) kl=$((late / 2))
    fi
    host_address $subnet
    role=4 fault=""
    if spread "$j" "$m" "$ks"; then
        role=5 fault="fault = discovery-only"
    elif spread $((m - 1 - j)) "$m" "$kl"; then  # counted from the other end, away from the silent ones
        role=6 fault="fault = delay:300"
    fi
    printf '[device b%d]\naddress = %s\nmac = 02:00:5E:%d%d:%02X:%02X\nhardware = 0x0201\ncapabilities = 0x4\n%s\n' \
        "$i" "$address" "$role" "$subnet" $((host >> 8)) $((host & 255)) "$fault"
done >"$work/devices.ini"
silent_made=$(grep -c 'discovery-only' "$work/devices.ini")
late_made=$(grep -c 'delay:300' "$work/devices.ini")

# The kernel's neighbour table is one for all namespaces, bounded by gc_thresh3 of the
# initial one (no namespace may change it): the lab's ends hold about two entries per board.
thresh=$(cat /proc/sys/net/ipv4/neigh/default/gc_thresh3 2>/dev/null || echo 0)
((thresh == 0 || thresh >= 2 * devices + 8)) ||
    echo "discovery_bench: net.ipv4.neigh.default.gc_thresh3 is $thresh, below the $((2 * devices + 8)) neighbour entries of this lab; answers may be lost to 'neighbor table overflow'" >&2
subnets=("198.18.1.0/24" "198.18.2.0/24")
((subnet_prefix == 22)) && subnets=("198.18.0.0/22" "198.18.4.0/22")
echo "discovery benchmark: $devices boards, $first on ${subnets[0]} and $((devices - first)) on ${subnets[1]};" \
    "$silent_made answer only the discovery, $late_made answer 300 ms late; timeout $timeout s; $runs runs"
bash "$here/../lab/lab.sh" --sim "$sim" --devices "$work/devices.ini" --prefix $subnet_prefix -- \
    bash "$here/bench_in_lab.sh" "$bare" "$reference" "$engine" "$devices" $((devices - silent_made)) "$timeout" "$runs"
