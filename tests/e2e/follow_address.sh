#!/usr/bin/env bash
# Runs in the lab's admin namespace (lab.sh's command): a simulated device that restarts at
# a new address keeps it only in its state file, while its namespace still holds the address
# the lab gave it. This plays the device's network stack: whenever the state file shows the
# device running, after a restart, at another address, the device's namespace is moved
# there (address, mask and its routes), and then the marker file STATE_FILE.moved holds
# the address. COMMAND runs meanwhile; the follower ends with it.
#
#   follow_address.sh DEVICE STATE_FILE -- COMMAND [ARG...]
#
# DEVICE is a name of the lab's LAB_DEVICES file. Exit status: the command's; 1 when the
# device is not in the lab.
set -uo pipefail
readonly POLL_SECONDS=0.05

[[ $# -ge 4 && $3 == -- ]] || { echo "usage: follow_address.sh DEVICE STATE_FILE -- COMMAND [ARG...]" >&2; exit 2; }
device=$1 state=$2
shift 3
readonly marker=$state.moved

namespace="" address=""
while read -r name at _ _ ns; do
    [[ $name == "$device" ]] && { namespace=$ns address=$at; }
done <"${LAB_DEVICES:-/dev/null}"
[[ -n $namespace ]] || { echo "follow_address: no device $device in the lab" >&2; exit 1; }
rm -f "$marker"

prefix_of() {  # dotted mask -> prefix length; 24 for what is not a contiguous mask
    local IFS=. octet bits=0 ended=0
    for octet in $1; do
        case $octet in
            255) ((ended)) && { echo 24; return; }; bits=$((bits + 8)) ;;
            254 | 252 | 248 | 240 | 224 | 192 | 128)
                ((ended)) && { echo 24; return; }
                local v=$octet
                while ((v & 128)); do bits=$((bits + 1)) v=$(((v << 1) & 255)); done
                ended=1 ;;
            0) ended=1 ;;
            *) echo 24; return ;;
        esac
    done
    echo $bits
}

value_of() {  # KEY in the state file
    sed -n "s/^$1=//p" "$state" 2>/dev/null
}

move_to() {  # the device's namespace takes ADDRESS/PREFIX; its own routes come along
    local routes
    routes=$(ip -n "$namespace" -4 route show | grep -v 'proto kernel')
    {
        echo "address flush dev eth0"
        echo "address add $1/$2 broadcast + dev eth0"
        while IFS= read -r route; do
            [[ -n $route ]] && echo "route replace $route"
        done <<<"$routes"
    } | ip -n "$namespace" -batch - ||
        echo "follow_address: $device's namespace could not take $1/$2 (the device is unreachable there)" >&2
    echo "$1" >"$marker.tmp" && mv "$marker.tmp" "$marker"
}

follow() {
    local current=$address running
    while :; do
        running=$(value_of running-address)
        if [[ -n $running && $running != "$current" && $(value_of restarting) == no ]]; then
            move_to "$running" "$(prefix_of "$(value_of subnet-mask)")"
            current=$running
        fi
        sleep "$POLL_SECONDS"
    done
}

follow &
follower=$!
"$@"
status=$?
kill "$follower" 2>/dev/null
wait "$follower" 2>/dev/null
exit $status
