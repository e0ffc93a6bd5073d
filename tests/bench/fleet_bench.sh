#!/usr/bin/env bash
# The fleet benchmark: N simulated boards in the network lab (as the discovery benchmark
# makes them), one kestrone set of a TCP/IP change (the gateway) on a single board, then one
# kestrone set over all N from a discover file with the default --jobs. Prints both times and
# their ratio; no figure is judged. Exit status 1 when a run did not change every board.
#
#   fleet_bench.sh [--devices N] [--restart-ms MS] [--prefix P] --sim NVCP_SIM --kestrone KESTRONE
#
#   --devices N      boards, 2 to 2000 (default 100); more than 504 sit on two /22 subnets
#   --restart-ms MS  how long each board is silent while it restarts (default: the simulator's)
#   --prefix P       24 or 22 (default: 24 up to 504 boards, else 22)
#
# Needs root (the lab's network namespaces); exits 77 without.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
devices=100 restart_ms="" subnet_prefix="" sim="" kestrone=""
usage() {
    echo "usage: fleet_bench.sh [--devices N] [--restart-ms MS] [--prefix P] --sim NVCP_SIM --kestrone KESTRONE" >&2
    exit 2
}
number() { [[ $2 =~ ^[0-9]+$ ]] || { echo "fleet_bench: $1 needs a number" >&2; exit 2; }; }
while [[ $# -gt 0 ]]; do
    [[ $# -ge 2 ]] || usage
    case $1 in
        --devices) number "$1" "$2"; devices=$2 ;;
        --restart-ms) number "$1" "$2"; restart_ms=$2 ;;
        --prefix) [[ $2 == 22 || $2 == 24 ]] || usage; subnet_prefix=$2 ;;
        --sim) sim=$2 ;;
        --kestrone) kestrone=$2 ;;
        *) usage ;;
    esac
    shift 2
done
[[ -x $sim && -x $kestrone ]] || usage
((devices >= 2 && devices <= 2000)) || { echo "fleet_bench: N must be 2 to 2000" >&2; exit 2; }
[[ -z $subnet_prefix ]] && { ((devices <= 504)) && subnet_prefix=24 || subnet_prefix=22; }
((subnet_prefix == 22 || devices <= 504)) || { echo "fleet_bench: two /24 subnets hold 504 boards" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kfleetbench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
source "$here/bench_boards.sh"
# Each board with its subnet's mask, so that a single run looks for it again through its
# subnet's broadcast.
mask=255.255.255.0
((subnet_prefix == 22)) && mask=255.255.252.0
bench_boards "$devices" 0 0 "$subnet_prefix" |
    awk -v ms="$restart_ms" -v mask="$mask" '{ print } /^\[device / {
        print "subnet-mask = " mask; if (ms != "") print "restart-ms = " ms }' >"$work/devices.ini"
echo "fleet benchmark: $devices boards (/$subnet_prefix subnets), restart ${restart_ms:-default} ms"
bash "$here/../lab/lab.sh" --sim "$sim" --devices "$work/devices.ini" --prefix "$subnet_prefix" -- \
    bash "$here/fleet_bench_in_lab.sh" "$kestrone" "$devices"
