#!/usr/bin/env bash
# How soon kestrone discover ends when told to end with the answers: N simulated boards in
# the network lab, half on each subnet; in each run `kestrone discover --settle MS` over both
# subnets (its wall time and the boards it listed), then `kestrone discover --count 1` through
# subnet 1's broadcast. Prints each run and min/median/max; measures, asserts nothing.
#
#   discover_end_bench.sh --kestrone KESTRONE --sim NVCP_SIM [--devices N] [--settle MS] [--runs R]
#
# Needs root (the lab's namespaces); exits 77 without. Exit status 1 when a run listed fewer
# boards than it should, so a smoke run still fails when the early end loses boards.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
devices=1000 settle=200 runs=5 kestrone="" sim=""
while [[ $# -ge 2 ]]; do
    case $1 in
        --kestrone) kestrone=$2 ;;
        --sim) sim=$2 ;;
        --devices) devices=$2 ;;
        --settle) settle=$2 ;;
        --runs) runs=$2 ;;
        *) echo "usage: discover_end_bench.sh --kestrone K --sim S [--devices N] [--settle MS] [--runs R]" >&2; exit 2 ;;
    esac
    shift 2
done
[[ -x $kestrone && -x $sim ]] || { echo "discover_end_bench: give --kestrone and --sim" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "discover_end_bench: needs root for the lab; skipped" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kend.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
source "$here/bench_boards.sh"
prefix=24
((devices > 504)) && prefix=22
bench_boards "$devices" 0 0 "$prefix" >"$work/devices.ini"

cat >"$work/in-lab.sh" <<'INLAB'
set -uo pipefail
kestrone=$1 devices=$2 settle=$3 runs=$4
status=0
ms() { echo $(( $(date +%s%N) / 1000000 )); }
listed() { grep -o '"mac"' | wc -l; }
for ((run = 1; run <= runs; ++run)); do
    start=$(ms)
    n=$("$kestrone" discover --json --timeout 2 --wait 10 --settle "$settle" --subnet "$LAB_SUBNET1" --subnet "$LAB_SUBNET2" | listed)
    settle_ms=$(($(ms) - start))
    start=$(ms)
    c=$("$kestrone" discover --json --timeout 2 --wait 10 --count 1 --subnet "$LAB_SUBNET1" | listed)
    count_ms=$(($(ms) - start))
    echo "run $run: --settle $settle listed $n/$devices in $settle_ms ms; --count 1 listed $c in $count_ms ms"
    echo "$settle_ms $count_ms" >>"$LAB_WORK_TABLE"
    ((n == devices && c >= 1)) || status=1
done
sort -n "$LAB_WORK_TABLE" | awk '{ s[NR] = $1 } END { printf "--settle, whole command (ms): min %d / median %d / max %d\n", s[1], s[int((NR + 1) / 2)], s[NR] }'
sort -n -k2 "$LAB_WORK_TABLE" | awk '{ s[NR] = $2 } END { printf "--count 1, whole command (ms): min %d / median %d / max %d\n", s[1], s[int((NR + 1) / 2)], s[NR] }'
exit $status
INLAB
echo "discover end benchmark: $devices boards (prefix /$prefix), --settle $settle, $runs runs"
LAB_WORK_TABLE="$work/table" bash "$here/../lab/lab.sh" --sim "$sim" --devices "$work/devices.ini" --prefix "$prefix" -- \
    env LAB_WORK_TABLE="$work/table" bash "$work/in-lab.sh" "$kestrone" "$devices" "$settle" "$runs"
