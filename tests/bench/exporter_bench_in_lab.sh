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

peak_of() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# One discover of the same lab, in a process of its own: its CPU time, peak memory and what
# it found.
/usr/bin/time -o "$work/discover.time" -f '%U %S %M' "$kestrone" discover "${search[@]}" >"$work/discover.txt" 2>/dev/null
read -r user system peak_kb <"$work/discover.time"
discover_cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
echo "discover: $(wc -l <"$work/discover.txt") boards, CPU $discover_cpu s, peak resident $((peak_kb / 1024)) MB"

# With the malloc arenas of the service (kestrone-exporter.service).
MALLOC_ARENA_MAX=${EXPORTER_MALLOC_ARENA_MAX:-2} "$kestrone" exporter --listen 127.0.0.1:$PORT --interval 1 "${search[@]}" >"$work/exporter.out" 2>"$work/exporter.err" &
exporter_pid=$!
for ((i = 0; i < 100; ++i)); do
    grep -q serving "$work/exporter.out" 2>/dev/null && break
    sleep 0.1
done
# The first round warms up (its table is new). Then ROUNDS rounds with no scrape (the
# rounds' own CPU), then ROUNDS rounds with a scrape every 100 ms (the scrape times).
wait_rounds() {
    local target=$1 n
    for ((i = 0; i < 6000; ++i)); do
        n=$(curl -s --max-time 5 "http://127.0.0.1:$PORT/metrics" | awk '$1 == "kestrone_exporter_rounds_total" { print $2 }')
        [[ -n $n ]] && ((${n%.*} >= target)) && return 0
        sleep 0.05
    done
    return 1
}
status=0
report_round() {  # report_round N: what round N found
    local found
    found=$(metric kestrone_exporter_devices_found)
    echo "round $1: $found boards in $(metric kestrone_exporter_round_duration_seconds) s," \
        "dropped $(metric kestrone_exporter_dropped_datagrams_total) datagrams so far"
    ((${found%.*} == devices)) || status=1
}
wait_rounds 1 || { echo "exporter_bench: no first round"; tail "$work/exporter.err"; exit 1; }
echo "after the first round: peak resident $(peak_of "$exporter_pid") MB"
# No scrape while these rounds run: one reading of the count before and one after.
first_round=$(metric kestrone_exporter_rounds_total)
start_cpu=$(cpu_of "$exporter_pid")
sleep $((rounds * (timeout + 1)))
end_cpu=$(cpu_of "$exporter_pid")
last_round=$(metric kestrone_exporter_rounds_total)
measured=$((${last_round%.*} - ${first_round%.*}))
report_round "$last_round"
awk -v d="$discover_cpu" -v s="$start_cpu" -v e="$end_cpu" -v r="$measured" \
    'BEGIN { if (r > 0) printf "exporter CPU per round, over %d rounds: %.3f s (one discover: %.3f s)\n", r, (e - s) / r, d }'
echo "after round $last_round: resident $(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$exporter_pid/status") MB," \
    "peak $(peak_of "$exporter_pid") MB"

(
    while :; do
        curl -s --max-time 10 -o /dev/null -w '%{time_total} %{size_download}\n' "http://127.0.0.1:$PORT/metrics"
        sleep 0.1
    done
) >"$work/scrapes.txt" &
scraper_pid=$!
scrape_start=$(cpu_of "$exporter_pid")
wait_rounds $((${last_round%.*} + rounds)) || { echo "exporter_bench: the rounds did not end"; exit 1; }
scrape_end=$(cpu_of "$exporter_pid")
kill "$scraper_pid" 2>/dev/null
wait "$scraper_pid" 2>/dev/null
scraper_pid=""
report_round "$(metric kestrone_exporter_rounds_total)"
echo "with scrapes: resident $(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$exporter_pid/status") MB," \
    "peak $(peak_of "$exporter_pid") MB"
scrapes=$(wc -l <"$work/scrapes.txt")
awk -v a="$scrape_start" -v b="$scrape_end" -v s="$start_cpu" -v e="$end_cpu" -v r="$measured" -v n="$scrapes" \
    -v rs="$rounds" 'BEGIN { if (n > 0 && r > 0) printf "CPU per scrape: %.2f ms\n", 1000 * ((b - a) - rs * (e - s) / r) / n }'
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
