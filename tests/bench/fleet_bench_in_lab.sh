#!/usr/bin/env bash
# The fleet benchmark's part in the lab's admin namespace (see fleet_bench.sh).
#   fleet_bench_in_lab.sh KESTRONE N
set -uo pipefail
kestrone=$1 devices=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
password=access  # the simulator's own for boards given none
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

"$kestrone" discover --json --wait 5 --subnet "$LAB_SUBNET2" >"$work/found.json" 2>"$work/discover.err"
found=$(grep -o '"mac"' "$work/found.json" | wc -l)
echo "discover: $found of $devices boards"
first=$(awk 'NR == 1 { print $2 }' "$LAB_DEVICES")

start=$(now)
printf '%s\n' "$password" | "$kestrone" set "$first" --gateway 198.18.1.201 --password-stdin --quiet >/dev/null 2>"$work/single.err"
single_status=$? single_end=$(now)
single=$(seconds "$start" "$single_end")
echo "one board: $single s (status $single_status)"

start=$(now)
printf '%s\n' "$password" | "$kestrone" set --from-discover "$work/found.json" --gateway 198.18.1.200 \
    --password-stdin --json --quiet >"$work/fleet.json" 2>"$work/fleet.err"
fleet_status=$? fleet_end=$(now)
fleet=$(seconds "$start" "$fleet_end")
done_count=$(grep -o '"result":"done"' "$work/fleet.json" | wc -l)
echo "fleet of $found boards, default --jobs: $fleet s (status $fleet_status, $done_count done)"
awk -v f="$fleet" -v s="$single" 'BEGIN { printf "fleet / one board: %.2f\n", f / s }'
((single_status == 0 && fleet_status == 0 && done_count == devices)) || { tail -n 5 "$work/fleet.err" "$work/single.err"; exit 1; }
