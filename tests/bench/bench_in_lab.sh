#!/usr/bin/env bash
# The benchmark's part inside the lab's admin namespace (see discovery_bench.sh): the bare
# collection first, then the engine, toward the limited broadcast (subnet 1) and subnet
# 2's directed broadcast, each in a process of its own.
#
#   bench_in_lab.sh BARE ENGINE N TIMEOUT_S
set -uo pipefail
bare=$1 engine=$2 devices=$3 timeout=$4
readonly WAIT_SECONDS=120
destinations=(255.255.255.255 "$LAB_BROADCAST2")

field() {  # field NAME LINE: the value of NAME=VALUE in LINE
    sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"
}

bare_line=$("$bare" "$devices" $((WAIT_SECONDS * 1000)) "${destinations[@]}")
bare_status=$?
engine_line=$("$engine" "$devices" "$WAIT_SECONDS" "$timeout" "${destinations[@]}")
engine_status=$?
[[ -n $bare_line && -n $engine_line ]] || { echo "bench: a program printed nothing" >&2; exit 1; }

bare_ms=$(field ms "$bare_line") engine_ms=$(field ms "$engine_line")
awk -v n="$devices" -v br="$(field replies "$bare_line")" -v bms="$bare_ms" \
    -v es="$(field stored "$engine_line")" -v ems="$engine_ms" -v user="$(field user_s "$engine_line")" \
    -v sys="$(field sys_s "$engine_line")" -v kb="$(field peak_kb "$engine_line")" -v t="$timeout" 'BEGIN {
    printf "bare client:   %d of %d discovery replies in %.1f ms\n", br, n, bms
    printf "search engine: %d of %d devices stored with their follow-up answers in %.1f ms (timeout %d s)\n", es, n, ems, t
    printf "ratio engine / bare: %.1f\n", (bms > 0 ? ems / bms : 0)
    printf "engine process: CPU %.3f s (user %.3f s, system %.3f s), peak memory %.1f MB\n", user + sys, user, sys, kb / 1024
}'
((bare_status == 0 && engine_status == 0))
