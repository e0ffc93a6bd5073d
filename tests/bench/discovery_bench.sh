#!/usr/bin/env bash
# The discovery benchmark: N simulated boards, half on each of the lab's two subnets,
# found once by a bare client (the network's own pace) and once by the search engine
# (stored with their follow-up answers). Prints both times, their ratio, and the engine's
# CPU time and peak memory. No figure is judged: it measures, it does not assert.
#
#   discovery_bench.sh [--devices N] [--timeout S] (--build DIR | --sim NVCP_SIM --bare BARE --engine ENGINE)
#
#   --devices N   boards to simulate, 1 to 250 (default 250)
#   --timeout S   the search timeout of each follow-up exchange (default 2)
#   --build DIR   a build folder holding nvcp-sim and the two benchmark programs
#
# Needs root (the lab's network namespaces); exits 77 without. Exit status 1 when either
# side did not get all N devices, so a smoke run still fails when discovery breaks.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
devices=250 timeout=2 sim="" bare="" engine=""
usage() {
    echo "usage: discovery_bench.sh [--devices N] [--timeout S] (--build DIR | --sim NVCP_SIM --bare BARE --engine ENGINE)" >&2
    exit 2
}
while [[ $# -gt 0 ]]; do
    case $1 in
        --devices) [[ $# -ge 2 ]] || usage; devices=$2; shift 2 ;;
        --timeout) [[ $# -ge 2 ]] || usage; timeout=$2; shift 2 ;;
        --build) [[ $# -ge 2 ]] || usage
            sim=$2/Src/DeviceSim/nvcp-sim bare=$2/tests/bench/discovery-bench-bare
            engine=$2/tests/bench/discovery-bench-engine; shift 2 ;;
        --sim) [[ $# -ge 2 ]] || usage; sim=$2; shift 2 ;;
        --bare) [[ $# -ge 2 ]] || usage; bare=$2; shift 2 ;;
        --engine) [[ $# -ge 2 ]] || usage; engine=$2; shift 2 ;;
        *) usage ;;
    esac
done
[[ -n $sim && -n $bare && -n $engine ]] || usage
[[ $devices =~ ^[0-9]+$ ]] && ((devices >= 1 && devices <= 250)) || { echo "discovery_bench: N must be 1 to 250" >&2; exit 2; }
[[ $timeout =~ ^[0-9]+$ ]] && ((timeout >= 1)) || usage
for program in "$bare" "$engine"; do
    [[ -x $program ]] || { echo "discovery_bench: no program at $program" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kbench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# Boards answering with the extended block and the short board status: two follow-up
# exchanges each (the reachability check and the status). Subnet 1 gets the odd one.
first=$(((devices + 1) / 2))
for ((i = 0; i < devices; ++i)); do
    if ((i < first)); then subnet=1 host=$((i + 2)); else subnet=2 host=$((i - first + 2)); fi
    printf '[device b%d]\naddress = 198.18.%d.%d\nmac = 02:00:5E:4%d:%02X:%02X\nhardware = 0x0201\ncapabilities = 0x4\n' \
        "$i" "$subnet" "$host" "$subnet" $((host >> 8)) $((host & 255))
done >"$work/devices.ini"

echo "discovery benchmark: $devices boards, $first on 198.18.1.0/24 and $((devices - first)) on 198.18.2.0/24"
bash "$here/../lab/lab.sh" --sim "$sim" --devices "$work/devices.ini" -- \
    bash "$here/bench_in_lab.sh" "$bare" "$engine" "$devices" "$timeout"
