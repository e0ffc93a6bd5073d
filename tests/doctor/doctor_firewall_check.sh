#!/usr/bin/env bash
# Runs in the lab's admin namespace: an nftables ruleset that drops the boards' answers is
# named by kestrone doctor with the rule and the command that lets them in; the search finds
# nothing before that command and finds the board after it; without such a rule doctor finds
# nothing wrong.
#   doctor_firewall_check.sh KESTRONE
set -uo pipefail
KESTRONE=$1
source "$(dirname "$0")/doctor_lab_support.sh"
near=$(mac_of near)

"$KESTRONE" doctor >"$LAB_LOGS/doctor.out"
status=$?
[[ $status == 0 ]] || fail "a lab without firewall: exit $status, expected 0: $(cat "$LAB_LOGS/doctor.out")"
[[ -z $(findings_of firewall) ]] || fail "a lab without firewall has firewall findings: $(findings_of firewall)"
[[ $(search_finds "$near") == found ]] || fail "the search does not find the near board without a firewall"

# (why, the input chain's policy and rules, what doctor must name: "rule" for the dropping
# rule's handle, "policy" for the chain's policy)
cases=(
    "a rule that drops UDP from source port 3289|accept|iif lo accept; udp sport 3289 drop|rule"
    "a drop policy with only established traffic let in|drop|iif lo accept; ct state established,related accept|policy"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r why policy rules kind <<<"$entry"
    nft -f - <<<"flush ruleset
table inet filter {
    chain input {
        type filter hook input priority 0; policy $policy;
        ${rules//; /$'\n'}
    }
}" || { fail "$why: nft refused it"; continue; }
    if [[ $kind == rule ]]; then
        handle=$(nft -a list chain inet filter input | sed -n 's/.*udp sport 3289 drop # handle \([0-9]*\).*/\1/p')
        subject="rule $handle of chain inet filter input"
        expected_fix="nft insert rule inet filter input position $handle udp sport 3289 accept"
    else
        subject="drop policy of chain inet filter input"
        expected_fix="nft insert rule inet filter input udp sport 3289 accept"
    fi
    "$KESTRONE" doctor >"$LAB_LOGS/doctor.out"
    status=$?
    [[ $status == 1 ]] || fail "$why: exit $status, expected 1"
    grep -qF "firewall: nftables: " "$LAB_LOGS/doctor.out" && grep -qF "; fix: $expected_fix" "$LAB_LOGS/doctor.out" ||
        fail "$why: the line does not name the rule and the fix: $(cat "$LAB_LOGS/doctor.out")"
    fix=$(fix_of firewall "$subject")
    [[ $fix == "$expected_fix" ]] || fail "$why: JSON fix for '$subject' is '$fix', expected '$expected_fix'"
    [[ $(search_finds "$near") == missing ]] || fail "$why: the search finds the board through the firewall"
    bash -c "$fix" || fail "$why: the fix failed: $fix"
    [[ $(search_finds "$near") == found ]] || fail "$why: the search does not find the board after the fix"
    [[ -z $(findings_of firewall) ]] || fail "$why: firewall findings after the fix: $(findings_of firewall)"
done
nft flush ruleset
finish
