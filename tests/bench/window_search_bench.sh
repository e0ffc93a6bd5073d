#!/usr/bin/env bash
# The window's search figures among N simulated boards on the lab's two subnets (needs root):
# in each run, in the same lab, the discovery benchmark's bare collection of the N discovery
# answers and its engine (every board stored), then window-search-bench (F5 to the N-th row,
# the longest user-interface stall, the refreshes, peak memory), and the window's time as a
# ratio to both. Figures are printed, never judged.
#
#   window_search_bench.sh --build DIR [--devices N] [--runs R]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="" devices=250 runs=3
while [[ $# -ge 2 ]]; do
    case $1 in
        --build) build=$2 ;;
        --devices) devices=$2 ;;
        --runs) runs=$2 ;;
        --inner) break ;;
        *) echo "usage: window_search_bench.sh --build DIR [--devices N] [--runs R]" >&2; exit 2 ;;
    esac
    shift 2
done

field() {  # field NAME LINE: the value of NAME=VALUE in LINE
    sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"
}

if [[ ${1-} == --inner ]]; then  # in the lab's admin namespace: --inner BARE ENGINE WINDOW N RUNS
    bare=$2 engine=$3 window=$4 devices=$5 runs=$6
    destinations=(255.255.255.255 "$LAB_BROADCAST2")
    for ((run = 1; run <= runs; ++run)); do
        b=$("$bare" "$devices" 10000 "${destinations[@]}") || { echo "bench: the bare run failed: $b" >&2; exit 1; }
        e=$("$engine" "$devices" "$devices" 120 2 "${destinations[@]}") || { echo "bench: the engine run failed" >&2; exit 1; }
        w=$("$window" "$devices" 2>/dev/null | grep '^rows=') || { echo "bench: the window run failed: $w" >&2; exit 1; }
        awk -v run="$run" -v bare="$(field ms "$b")" -v engine="$(field all_ms "$e")" -v w="$w" 'BEGIN {
            n = split(w, kv, /[ =]/); for (i = 1; i < n; i += 2) f[kv[i]] = kv[i + 1]
            printf "run %d: bare %.1f ms, engine %.1f ms; window: %d rows in %d ms (stored in %d ms), ratio %.2f to bare, %.2f to the engine; F5 itself %.2f ms, longest stall after it %.2f ms; RefreshList %d runs, longest %.2f ms; peak %.1f MB\n",
                run, bare, engine, f["rows"], f["rows_ms"], f["stored_ms"], f["rows_ms"] / bare, f["rows_ms"] / engine,
                f["f5_ms"], f["stall_ms"], f["refreshes"], f["longest_ms"], f["peak_kb"] / 1024
        }'
    done
    exit 0
fi

[[ -n $build ]] || { echo "usage: window_search_bench.sh --build DIR [--devices N] [--runs R]" >&2; exit 2; }
((devices >= 2 && devices <= 504)) || { echo "window_search_bench: N must be 2 to 504" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kwinbench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
first=$(((devices + 1) / 2))
for ((i = 0; i < devices; ++i)); do
    if ((i < first)); then subnet=1 host=$((i + 2)); else subnet=2 host=$((i - first + 2)); fi
    printf '[device w%d]\naddress = 198.18.%d.%d\nmac = 02:00:5E:7%d:%02X:%02X\n' \
        "$i" "$subnet" "$host" "$subnet" $((host >> 8)) $((host & 255))
done >"$work/devices.ini"
exec bash "$here/../lab/lab.sh" --sim "$build/Src/DeviceSim/nvcp-sim" --devices "$work/devices.ini" -- \
    bash "$here/window_search_bench.sh" --inner "$build/tests/bench/discovery-bench-bare" \
    "$build/tests/bench/discovery-bench-engine" \
    "$build/tests/bench/window-search-bench" "$devices" "$runs"
