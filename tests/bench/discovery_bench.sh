#!/usr/bin/env bash
# The discovery benchmark: N simulated boards, half on each of the lab's two subnets, found
# in each run by a bare client (the network's own pace), by a reference client that makes
# the engine's exchanges for every board all at once (on one thread, and on 8 threads with
# the boards dealt out among them), and by the search engine. Prints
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

source "$here/bench_boards.sh"
bench_boards "$devices" "$silent" "$late" "$subnet_prefix" >"$work/devices.ini"
silent_made=$(grep -c 'discovery-only' "$work/devices.ini")
late_made=$(grep -c 'delay:300' "$work/devices.ini")
first=$(((devices + 1) / 2))  # the boards on subnet 1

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
