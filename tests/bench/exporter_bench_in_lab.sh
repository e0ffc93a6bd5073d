#!/usr/bin/env bash
# The exporter benchmark's part in the lab's admin namespace (see exporter_bench.sh).
#   exporter_bench_in_lab.sh KESTRONE N ROUNDS TIMEOUT_S
set -uo pipefail
kestrone=$1 devices=$2 rounds=$3 timeout=$4
readonly PORT=9733
work=$(mktemp -d) || exit 1
exporter_pid="" scraper_pid=""
cleanup() {
    [[ -n $scraper_pid ]] && kill "$scraper_pid" 2>/dev/null && wait "$scraper_pid" 2>/dev/null
    [[ -n $exporter_pid ]] && kill "$exporter_pid" 2>/dev/null && wait "$exporter_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)
search=(--subnet "$LAB_SUBNET2" --timeout "$timeout")

# CPU seconds (user + system) of process $1 so far.
cpu_of() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }
metric() { curl -s --max-time 5 "http://127.0.0.1:$PORT/metrics" | awk -v name="$1" '$1 == name { print $2 }'; }

# One discover of the same lab, in a process of its own: its CPU time and what it found.
TIMEFORMAT='%U %S'
discover_cpu=$( { time "$kestrone" discover "${search[@]}" >"$work/discover.txt" 2>/dev/null; } 2>&1 | awk '{ print $1 + $2 }')
echo "discover: $(wc -l <"$work/discover.txt") boards, CPU $discover_cpu s"

"$kestrone" exporter --listen 127.0.0.1:$PORT --interval 1 "${search[@]}" >"$work/exporter.out" 2>"$work/exporter.err" &
exporter_pid=$!
for ((i = 0; i < 100; ++i)); do
    grep -q serving "$work/exporter.out" 2>/dev/null && break
    sleep 0.1
done
# A scrape every 100 ms, each one's time in ms, for as long as the rounds run.
(
    while :; do
        curl -s --max-time 10 -o /dev/null -w '%{time_total} %{size_download}\n' "http://127.0.0.1:$PORT/metrics"
        sleep 0.1
    done
) >"$work/scrapes.txt" &
scraper_pid=$!

# The first round warms up (its table is new); rounds 2 to ROUNDS + 1 are measured.
wait_rounds() {
    local target=$1 n
    for ((i = 0; i < 6000; ++i)); do
        n=$(metric kestrone_exporter_rounds_total)
        [[ -n $n ]] && ((${n%.*} >= target)) && return 0
        sleep 0.05
    done
    return 1
}
status=0
wait_rounds 1 || { echo "exporter_bench: no first round"; tail "$work/exporter.err"; exit 1; }
start_cpu=$(cpu_of "$exporter_pid")
: >"$work/rounds.txt"
for ((r = 2; r <= rounds + 1; ++r)); do
    wait_rounds "$r" || { echo "exporter_bench: round $r did not end"; exit 1; }
    found=$(metric kestrone_exporter_devices_found)
    echo "round $((r - 1)): $found boards in $(metric kestrone_exporter_round_duration_seconds) s," \
        "dropped $(metric kestrone_exporter_dropped_datagrams_total) datagrams so far"
    ((${found%.*} == devices)) || status=1
done
end_cpu=$(cpu_of "$exporter_pid")
kill "$scraper_pid" 2>/dev/null
wait "$scraper_pid" 2>/dev/null
scraper_pid=""
resident=$(awk '/^VmRSS/ { print $2 / 1024 }' "/proc/$exporter_pid/status")
peak=$(awk '/^VmHWM/ { print $2 / 1024 }' "/proc/$exporter_pid/status")

awk -v d="$discover_cpu" -v s="$start_cpu" -v e="$end_cpu" -v r="$rounds" \
    'BEGIN { printf "exporter CPU per round: %.3f s (one discover: %.3f s)\n", (e - s) / r, d }'
echo "exporter resident memory: $resident MB now, $peak MB at most"
sort -g "$work/scrapes.txt" | awk '
    { t[NR] = $1 * 1000; bytes = $2 }
    END {
        if (NR == 0) { print "no scrape answered"; exit }
        p99 = int(NR * 0.99)
        if (p99 < 1) p99 = 1
        printf "scrapes while rounds ran: %d, ms min %.1f / median %.1f / 99th %.1f / max %.1f; %d bytes each\n",
            NR, t[1], t[int((NR + 1) / 2)], t[p99], t[NR], bytes
    }'
exit $status
