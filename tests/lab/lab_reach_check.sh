#!/usr/bin/env bash
# Runs in the lab's admin namespace: every device of LAB_DEVICES is reached exactly the
# way its place promises.
#
#   lab_reach_check.sh [--answers-only] KESTRONE LAB_NIC_PROBE
#
# Per device it asks by unicast (kestrone info), by the limited broadcast and by the two
# directed broadcasts (lab-nic-probe with the device's MAC), and expects an answer or
# none as the table below says; a stray device's request log must show that unicasts
# never reached it. --answers-only makes only the one request each device must answer
# (unicast on subnets 1 and 2, the limited broadcast at a stray address), for large labs.
set -uo pipefail
answers_only=0
if [[ ${1-} == --answers-only ]]; then
    answers_only=1
    shift
fi
kestrone=$1 probe=$2
failures=0
# Each unanswered request costs its whole wait, so the full check waits 1 s once; a
# large lab only makes requests that must be answered and can afford to wait longer.
wait_options="--timeout 1 --retry 1"
((answers_only)) && wait_options="--timeout 3 --retry 2"

check() {  # check WHY EXPECTED ACTUAL
    if [[ $2 != "$3" ]]; then
        echo "FAILED: $1: expected '$2', got '$3'"
        failures=$((failures + 1))
    fi
}

unicast() {  # the MAC that kestrone info reports for an address, or "none"
    local out
    out=$("$kestrone" info "$1" --json $wait_options 2>/dev/null) || { echo none; return; }
    grep -o '"mac":"[0-9A-F]*"' <<<"$out" | cut -d'"' -f4
}

broadcast() {  # the address that answers for a MAC through a destination, or "none"
    local out
    out=$("$probe" "$1" "$2") || { echo none; return; }
    echo "${out#reply from }"
}

# Which requests a device of each place answers: unicast, limited, directed 1, directed 2.
declare -A answers=([1]="yes yes yes no" [2]="yes no no yes" [stray]="no yes no no")

devices=0 strays=()
while read -r name address place mac _; do
    devices=$((devices + 1))
    [[ $mac != - ]] || { check "$name has a MAC in the device file" "a MAC" "-"; continue; }
    hex=${mac//:/}
    hex=${hex^^}
    read -r by_ip limited direct1 direct2 <<<"${answers[$place]}"
    [[ $place == stray ]] && strays+=("$name")

    if ((answers_only)); then
        if [[ $by_ip == yes ]]; then
            check "$name ($address) answers a unicast" "$hex" "$(unicast "$address")"
        else
            check "$name ($address) answers the limited broadcast" "$address" "$(broadcast "$mac" 255.255.255.255)"
        fi
        continue
    fi
    expect() { [[ $1 == yes ]] && echo "$2" || echo none; }
    check "$name ($address, place $place): unicast" "$(expect "$by_ip" "$hex")" "$(unicast "$address")"
    check "$name ($address, place $place): limited broadcast" "$(expect "$limited" "$address")" \
        "$(broadcast "$mac" 255.255.255.255)"
    check "$name ($address, place $place): directed broadcast $LAB_BROADCAST1" "$(expect "$direct1" "$address")" \
        "$(broadcast "$mac" "$LAB_BROADCAST1")"
    check "$name ($address, place $place): directed broadcast $LAB_BROADCAST2" "$(expect "$direct2" "$address")" \
        "$(broadcast "$mac" "$LAB_BROADCAST2")"
done <"$LAB_DEVICES"

# A stray device saw every limited broadcast but no unicast ("Q", 0x51): the admin's
# query went nowhere, it was not merely ignored.
if ((!answers_only)); then
    for name in "${strays[@]}"; do
        check "$name's log: unicast requests" 0 "$(grep -c ' 4E4F52564151' "$LAB_LOGS/$name.log")"
        check "$name's log: broadcast requests" "$devices" "$(grep -c ' 4E4F52564150' "$LAB_LOGS/$name.log")"
    done
fi

echo "$devices devices checked, $failures failures"
exit $((failures > 0))
