#!/usr/bin/env bash
# The commands kestrone doctor prints, pasted into bash, in network namespaces of this test's
# own (root only): for interfaces and nftables tables and chains with hostile names, each
# printed command acts on exactly the object it names and runs nothing else (every name tries
# to create the file Z in the folder the command runs in). Every namespace is removed at the
# end, also on failure.
#
# Interface names: what the kernel takes (at most 15 bytes, no '/', ':' or white space, so no
# line feed), with quotes, $(), backticks, backslashes, control bytes and bytes >= 0x80.
# nftables names: nft's command line takes only [a-zA-Z_.][a-zA-Z0-9/_.-]*, its JSON input
# every UTF-8 text (line feeds, spaces and control characters included), so the tables and
# chains are made through JSON.
#   doctor_quoting_check.sh KESTRONE
set -uo pipefail
export LC_ALL=C
kestrone=$1
check_name="doctor quoting"
source "$(dirname "$0")/doctor_netns_support.sh"
for ns in links peers tables; do make_namespace "$ns"; done
links=$prefix-links peers=$prefix-peers tables=$prefix-tables

# Runs COMMAND with bash in NAMESPACE, in an empty folder; its output in "$work/pasted".
# Fails when it leaves anything in that folder.
paste_into_bash() {  # NAMESPACE COMMAND
    local folder=$work/paste
    rm -rf "$folder" && mkdir "$folder"
    (cd "$folder" && ip netns exec "$1" bash -c "$2") >"$work/pasted" 2>&1
    local status=$?
    [[ -z $(ls -A "$folder") ]] || fail "pasting $2 left $(ls -A "$folder" | od -c | head -3)"
    return $status
}

# ---- Interfaces, all down: doctor names each with "ip link set dev NAME up".
link_names=(
    "q'\$(date>Z)'"
    'b`>Z`\'
    '"$(>Z)"\\x41'
    "d\\'\$(>Z)'"
    $'caf\xc3\xa9$(>Z)'
    $'\x01\x1b[2J\x7f\x80\xff>Z'
    ';>Z;#!!$HOME'
)
expected_up=()
for i in "${!link_names[@]}"; do
    ip -n "$links" link add name "${link_names[$i]}" type veth peer name "p$i" netns "$peers" ||
        fail "the kernel refused the interface name $(printf %s "${link_names[$i]}" | od -c | head -1)"
    expected_up+=("$(printf %s "${link_names[$i]}" | od -An -tx1 | tr -d ' \n')")
done
up_links() {  # the names of the interfaces that are up, in hex, sorted
    ip netns exec "$links" python3 -c '
import os
net = b"/sys/class/net/"
print(" ".join(sorted(n.hex() for n in os.listdir(net) if int(open(net + n + b"/flags").read(), 16) & 1)))'
}
ip netns exec "$links" "$kestrone" doctor >"$work/out" 2>"$work/err"
fixes=()
while IFS= read -r line; do
    [[ $line == "interfaces: "*"; fix: "* ]] && fixes+=("${line#*; fix: }")  # a name holds no space
done <"$work/out"
[[ ${#fixes[@]} == "${#link_names[@]}" ]] ||
    fail "interfaces: ${#fixes[@]} fixes for ${#link_names[@]} interfaces: $(cat "$work/out")"
before=$(up_links)
for fix in "${fixes[@]}"; do
    [[ $fix == "ip link set dev "*" up" ]] || fail "interfaces: not the command to switch one on: $fix"
    paste_into_bash "$links" "$fix" || fail "interfaces: $fix failed: $(cat "$work/pasted")"
    after=$(up_links)
    new=$(comm -13 <(tr ' ' '\n' <<<"$before") <(tr ' ' '\n' <<<"$after"))
    [[ $(wc -w <<<"$new") == 1 && " ${expected_up[*]} " == *" $new "* ]] ||
        fail "interfaces: $fix switched on '$new' (hex), not one of the interfaces named"
    before=$after
done
[[ $before == "$(printf '%s\n' "${expected_up[@]}" | sort | tr '\n' ' ' | sed 's/ $//')" ]] ||
    fail "interfaces: not every interface was switched on by its fix: $before"

# ---- nftables: a chain of the input hook that drops the boards' answers, by a rule or by its
# policy, in a table and chain with hostile names. doctor shows the chain and inserts the
# accept before the drop; afterwards it finds nothing.
wire_namespace tables 198.18.9
# (why|table|chain|policy|drop rule: yes or no), names in JSON.
nft_cases=(
    "a plain name, given to nft as it is|a.b/c-d_e|input|accept|yes"
    "quotes and command substitution|q'\$(>Z)'|in'\$(>Z)'|accept|yes"
    "backticks, backslashes, double quotes|b\`>Z\`\\\\\\\"\$(>Z)\\\"|\\\\x41|drop|no"
    "a line feed, spaces, control characters|t a\\n\$(>Z)\\u0001\\u001b|c h;>Z|accept|yes"
    "characters beyond ASCII|caf\\u00e9\\u00ff\\u202e>Z|\\u00e9t\\u00e9|drop|no"
)
# The rules of the chain, "accept"/"drop" in order, as nft -j lists them.
chain_verdicts() {  # TABLE CHAIN (JSON texts)
    ip netns exec "$tables" nft -j list ruleset | python3 -c '
import json, sys
table, chain = json.loads("\"" + sys.argv[1] + "\""), json.loads("\"" + sys.argv[2] + "\"")
items = json.load(sys.stdin)["nftables"]
tables = [i["table"]["name"] for i in items if "table" in i]
rules = [i["rule"] for i in items if "rule" in i]
verdicts = [next(k for e in r["expr"] for k in e if k in ("accept", "drop")) for r in rules
            if r["table"] == table and r["chain"] == chain]
print(" ".join([str(len(tables))] + verdicts))' "$1" "$2"
}
for entry in "${nft_cases[@]}"; do
    IFS='|' read -r why table chain policy drop <<<"$entry"
    rule=""
    [[ $drop == yes ]] && rule=", {\"add\": {\"rule\": {\"family\": \"inet\", \"table\": \"$table\", \"chain\": \"$chain\",
        \"expr\": [{\"match\": {\"op\": \"==\", \"left\": {\"payload\": {\"protocol\": \"udp\", \"field\": \"sport\"}},
        \"right\": 3289}}, {\"drop\": null}]}}}"
    ip netns exec "$tables" nft flush ruleset
    ip netns exec "$tables" nft -j -f - <<<"{\"nftables\": [{\"add\": {\"table\": {\"family\": \"inet\", \"name\": \"$table\"}}},
        {\"add\": {\"chain\": {\"family\": \"inet\", \"table\": \"$table\", \"name\": \"$chain\", \"type\": \"filter\",
        \"hook\": \"input\", \"prio\": 0, \"policy\": \"$policy\"}}}$rule]}" || { fail "$why: nft refused it"; continue; }
    ip netns exec "$tables" "$kestrone" doctor >"$work/out" 2>"$work/err"
    ip netns exec "$tables" "$kestrone" doctor --json >"$work/json" 2>"$work/err"
    # The commands as JSON has them, and the line a person reads must hold them unchanged.
    python3 -c '
import json, sys
found = [f for f in json.load(open(sys.argv[1]))["findings"] if f["check"] == "firewall"]
print(found[0]["show"] if found else "")
print(found[0]["fix"] if found else "")' "$work/json" >"$work/commands"
    { read -r show; read -r fix; } <"$work/commands"
    [[ -n $fix ]] || { fail "$why: no firewall finding: $(cat "$work/out")"; continue; }
    line=$(grep '^firewall: ' "$work/out")
    [[ $line == *" ($show shows it); fix: $fix" ]] || fail "$why: the line is not what JSON holds: $line"
    paste_into_bash "$tables" "$show" || fail "$why: $show failed: $(cat "$work/pasted")"
    grep -q 'sport' "$work/pasted" || [[ $drop == no ]] || fail "$why: $show does not show the rule: $(cat "$work/pasted")"
    dropping=""
    [[ $drop == yes ]] && dropping=" drop"
    [[ $(chain_verdicts "$table" "$chain") == "1$dropping" ]] || fail "$why: the ruleset changed before the fix"
    paste_into_bash "$tables" "$fix" || fail "$why: $fix failed: $(cat "$work/pasted")"
    [[ $(chain_verdicts "$table" "$chain") == "1 accept$dropping" ]] ||
        fail "$why: after $fix there are (tables, rules) $(chain_verdicts "$table" "$chain")"
    ip netns exec "$tables" "$kestrone" doctor >"$work/out" 2>"$work/err" ||
        fail "$why: doctor still finds something after the fix: $(cat "$work/out")"
done
ip netns exec "$tables" nft flush ruleset

finish
