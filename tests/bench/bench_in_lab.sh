#!/usr/bin/env bash
# The benchmark's part inside the lab's admin namespace (see discovery_bench.sh): in each
# run the bare collection, then the reference client on one thread and on 8, then the
# engine, toward the limited
# broadcast (subnet 1) and subnet 2's directed broadcast, each in a process of its own.
# Prints each run and then min/median/max over the runs.
#
#   bench_in_lab.sh BARE REFERENCE ENGINE N LIVE TIMEOUT_S RUNS
set -uo pipefail
bare=$1 reference=$2 engine=$3 devices=$4 live=$5 timeout=$6 runs=$7
readonly WAIT_SECONDS=120 BARE_WAIT_MS=10000
destinations=(255.255.255.255 "$LAB_BROADCAST2")

field() {  # field NAME LINE: the value of NAME=VALUE in LINE
    sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"
}

# Per run one line of NAME=VALUE figures, gathered in $table.
table=$(mktemp) || exit 1
trap 'rm -f "$table"' EXIT
status=0
for ((run = 1; run <= runs; ++run)); do
    b=$("$bare" "$devices" "$BARE_WAIT_MS" "${destinations[@]}") || status=1
    r=$("$reference" "$devices" "$live" "$WAIT_SECONDS" "$timeout" "${destinations[@]}") || status=1
    r8=$("$reference" --threads 8 "$devices" "$live" "$WAIT_SECONDS" "$timeout" "${destinations[@]}") || status=1
    e=$("$engine" "$devices" "$live" "$WAIT_SECONDS" "$timeout" "${destinations[@]}") || status=1
    [[ -n $b && -n $r && -n $r8 && -n $e ]] || { echo "bench: a program printed nothing" >&2; exit 1; }
    line="bare_replies=$(field replies "$b") bare_ms=$(field ms "$b") bare_dropped=$(field dropped "$b")"
    for name in stored live_ms all_ms cpu_s wait_cpu peak_kb dropped; do
        line+=" ref_$name=$(field "$name" "$r") ref8_$name=$(field "$name" "$r8") eng_$name=$(field "$name" "$e")"
    done
    echo "$line" >>"$table"
    awk -v run="$run" -v n="$devices" -v live="$live" '{
        for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
        waiting = live < n ? sprintf(" (%.2f %% of a core while waiting)", 100 * f["eng_wait_cpu"]) : ""
        printf "run %d: bare %d/%d in %.1f ms; reference %d/%d, live stored %.1f ms; 8-thread reference %d/%d, all %.1f ms; engine %d/%d, live stored %.1f ms, all %.1f ms, ratio %.2f; engine CPU %.3f s (reference %.3f s)%s, %.1f MB; dropped reference %d, 8-thread %d, engine %d\n",
            run, f["bare_replies"], n, f["bare_ms"], f["ref_stored"], n, f["ref_live_ms"], f["ref8_stored"], n,
            f["ref8_all_ms"], f["eng_stored"], n,
            f["eng_live_ms"], f["eng_all_ms"], (f["ref_live_ms"] > 0 ? f["eng_live_ms"] / f["ref_live_ms"] : 0),
            f["eng_cpu_s"], f["ref_cpu_s"], waiting, f["eng_peak_kb"] / 1024, f["ref_dropped"], f["ref8_dropped"],
            f["eng_dropped"]
    }' <<<"$line"
done

# min / median / max of one figure over the runs
stat() {  # stat TITLE EXPRESSION FORMAT, EXPRESSION in awk over the fields f[...]
    awk -v n="$devices" '{ for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] } print '"$2"' }' "$table" | sort -g |
        awk -v title="$1" -v fmt="$3" '
            { v[NR] = $1 }
            END {
                med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                printf "  %-46s " fmt " / " fmt " / " fmt "\n", title, v[1], med, v[NR]
            }'
}
echo "over $runs runs, min / median / max:"
stat "bare client, all discovery replies (ms)" 'f["bare_ms"]' "%.1f"
stat "reference client, live boards stored (ms)" 'f["ref_live_ms"]' "%.1f"
stat "engine, live boards stored (ms)" 'f["eng_live_ms"]' "%.1f"
stat "ratio engine / reference (same run)" '(f["ref_live_ms"] > 0 ? f["eng_live_ms"] / f["ref_live_ms"] : 0)' "%.2f"
stat "engine, every board stored (ms)" 'f["eng_all_ms"]' "%.1f"
stat "8-thread reference, every board stored (ms)" 'f["ref8_all_ms"]' "%.1f"
stat "ratio engine / 8-thread reference, all stored" '(f["ref8_all_ms"] > 0 ? f["eng_all_ms"] / f["ref8_all_ms"] : 0)' "%.2f"
stat "engine CPU time (s)" 'f["eng_cpu_s"]' "%.3f"
stat "reference CPU time (s)" 'f["ref_cpu_s"]' "%.3f"
stat "8-thread reference CPU time (s)" 'f["ref8_cpu_s"]' "%.3f"
stat "engine CPU per board (us)" '1e6 * f["eng_cpu_s"] / n' "%.1f"
stat "reference CPU per board (us)" '1e6 * f["ref_cpu_s"] / n' "%.1f"
stat "ratio engine / reference, CPU (same run)" '(f["ref_cpu_s"] > 0 ? f["eng_cpu_s"] / f["ref_cpu_s"] : 0)' "%.2f"
# Only boards that answer nothing after the discovery leave the engine waiting.
((live < devices)) && stat "engine CPU while waiting on silent boards (%)" '100 * f["eng_wait_cpu"]' "%.2f"
stat "engine peak memory (MB)" 'f["eng_peak_kb"] / 1024' "%.1f"
stat "datagrams dropped, engine" 'f["eng_dropped"]' "%d"
stat "datagrams dropped, reference" 'f["ref_dropped"]' "%d"
stat "datagrams dropped, 8-thread reference" 'f["ref8_dropped"]' "%d"
stat "datagrams dropped, bare client" 'f["bare_dropped"]' "%d"
exit $status
