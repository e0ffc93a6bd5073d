#!/usr/bin/env bash
# The exporter benchmark: N simulated boards in the network lab (half on each subnet, as the
# discovery benchmark makes them), one `kestrone discover` of them for comparison, then
# `kestrone exporter` running rounds back to back while a client scrapes it every 100 ms.
# Prints the scrape times while rounds run, the exporter's resident memory, its CPU time
# per round against that of the one discover, and what each round found. No figure is
# judged: it measures, it does not assert; the exit status is 1 only when a round did not
# find all N boards.
#
#   exporter_bench.sh [--devices N] [--rounds R] [--timeout S] --sim NVCP_SIM --kestrone KESTRONE
#
#   --devices N   boards, 1 to 2000 (default 1000); more than 504 on two /22 subnets
#   --rounds R    exporter rounds measured (default 5)
#   --timeout S   the search timeout, for discover and the exporter (default 2)
#
# The exporter runs with MALLOC_ARENA_MAX=2, as its service does; EXPORTER_MALLOC_ARENA_MAX
# sets another number (0: the C library's default).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
devices=1000 rounds=5 timeout=2 sim="" kestrone=""
usage() {
    echo "usage: exporter_bench.sh [--devices N] [--rounds R] [--timeout S] --sim NVCP_SIM --kestrone KESTRONE" >&2
    exit 2
}
number() { [[ $2 =~ ^[0-9]+$ ]] || { echo "exporter_bench: $1 needs a number" >&2; exit 2; }; }
while [[ $# -gt 0 ]]; do
    [[ $# -ge 2 ]] || usage
    case $1 in
        --devices) number "$1" "$2"; devices=$2 ;;
        --rounds) number "$1" "$2"; rounds=$2 ;;
        --timeout) number "$1" "$2"; timeout=$2 ;;
        --sim) sim=$2 ;;
        --kestrone) kestrone=$2 ;;
        *) usage ;;
    esac
    shift 2
done
[[ -n $sim && -x $kestrone ]] || usage
((devices >= 1 && devices <= 2000 && rounds >= 1 && timeout >= 1)) || usage
prefix=24
((devices > 504)) && prefix=22

work=$(mktemp -d "${TMPDIR:-/tmp}/kbench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
source "$here/bench_boards.sh"
bench_boards "$devices" 0 0 "$prefix" >"$work/devices.ini"
echo "exporter benchmark: $devices boards on two /$prefix subnets; timeout $timeout s; $rounds rounds"
LAB_READY_SECONDS=${LAB_READY_SECONDS:-60} bash "$here/../lab/lab.sh" --sim "$sim" --devices "$work/devices.ini" \
    --prefix $prefix -- bash "$here/exporter_bench_in_lab.sh" "$kestrone" "$devices" "$rounds" "$timeout"
