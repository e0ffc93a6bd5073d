#!/usr/bin/env bash
# Runs in the lab's admin namespace: reverse-path filtering that drops the answers of the
# board at a factory address of another subnet is named by kestrone doctor with the sysctl
# command that relaxes it; the search misses that board before the command and finds it
# after. The settings are the admin namespace's own.
#   doctor_rp_filter_check.sh KESTRONE
set -uo pipefail
KESTRONE=$1
source "$(dirname "$0")/doctor_lab_support.sh"
stray=$(mac_of stray)
conf=/proc/sys/net/ipv4/conf

# Strict through "all" (the kernel takes the larger of "all" and the interface's value).
echo 1 >$conf/all/rp_filter && echo 0 >$conf/eth0/rp_filter || { fail "cannot set rp_filter"; finish; }

# The route back to the stray board leaves by eth0 (the default route): strict mode lets its
# answers in, and doctor has nothing to say.
[[ -z $(findings_of rp-filter) ]] || fail "strict with the route back by eth0: $(findings_of rp-filter)"
[[ $(search_finds "$stray") == found ]] || fail "strict with the route back by eth0: the stray board is not found"

# A second interface that the stray board's subnet is routed by: strict mode drops its answers.
ip link add uplink type veth peer name uplink-peer &&
    ip address add 198.18.200.1/24 broadcast + dev uplink &&
    ip link set uplink up && ip link set uplink-peer up &&
    ip route add 198.18.3.0/24 via 198.18.200.254 dev uplink || { fail "cannot add the uplink"; finish; }
fix=$(fix_of rp-filter eth0)
[[ $fix == "sysctl -w net.ipv4.conf.eth0.rp_filter=2" ]] || fail "strict with the route back by uplink: fix '$fix'"
"$KESTRONE" doctor >"$LAB_LOGS/doctor.out"
grep -qx "rp-filter: reverse-path filtering is strict on eth0 .*; fix: $fix" "$LAB_LOGS/doctor.out" ||
    fail "the line for eth0: $(cat "$LAB_LOGS/doctor.out")"
[[ $(search_finds "$stray") == missing ]] || fail "strict with the route back by uplink: the stray board is found"
bash -c "$fix" >/dev/null || fail "the fix failed: $fix"
[[ $(search_finds "$stray") == found ]] || fail "loose mode: the stray board is not found"
[[ -z $(fix_of rp-filter eth0) ]] || fail "loose mode: doctor still names eth0"

# No route back at all (no default route, a route of its own for the limited broadcast):
# loose mode drops the answers too, and only switching the filter off lets them in.
ip route del 198.18.3.0/24 && ip route del default && ip route add 255.255.255.255 dev eth0 ||
    { fail "cannot change the routes"; finish; }
[[ -z $(findings_of broadcast-route) ]] || fail "no default route: broadcast routes: $(findings_of broadcast-route)"
fix=$(fix_of rp-filter eth0)
[[ $fix == *"net.ipv4.conf.all.rp_filter=0 "*"net.ipv4.conf.uplink.rp_filter=1"*"net.ipv4.conf.eth0.rp_filter=0" ]] ||
    fail "no default route: fix '$fix'"
[[ $(search_finds "$stray") == missing ]] || fail "no default route, loose mode: the stray board is found"
bash -c "$fix" >/dev/null || fail "the fix failed: $fix"
[[ $(search_finds "$stray") == found ]] || fail "rp_filter off: the stray board is not found"
[[ -z $(fix_of rp-filter eth0) ]] || fail "rp_filter off: doctor still names eth0"
[[ $(cat $conf/uplink/rp_filter) == 1 ]] || fail "the fix changed uplink's mode"
finish
