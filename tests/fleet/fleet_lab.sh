#!/usr/bin/env bash
# The fleet lab: 20 simulated boards on the admin's subnet, each with a state file in a
# folder of this run's own, and fleet_lab_check.py in the lab's admin namespace.
#
#   fleet_lab.sh LAB_SH NVCP_SIM KESTRONE CHECK
#
# Board p1n3 has a password of its own (given by the password map), p1n6 a password that
# the run does not know (its answers come 200 ms late, so that the check sees the short
# run for it), and p1n4 stays silent after its restart for an hour: it never comes back
# within the run. Exit status: the check's; 77 when not root (skipped).
set -uo pipefail
lab=$1 sim=$2 kestrone=$3 check=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/fleetlab.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/state"
for i in $(seq 0 19); do
    password=Fleet-pw-3317 restart_ms=1000 fault=""
    case $i in
        3) password=Own-pw-4471 ;;
        4) restart_ms=3600000 ;;
        6) password=Other-pw-9090 fault="fault = delay:200" ;;
    esac
    printf '[device p1n%d]\naddress = 198.18.1.%d\nmac = 02:00:5E:01:00:%02X\nmodel = QL-N100\n' $i $((i + 2)) $i
    printf 'printer-model = QX-200\npassword = %s\nrestart-ms = %d\n' $password $restart_ms
    printf 'state-file = %s/state/p1n%d.state\n%s\n' "$work" $i "$fault"
done >"$work/devices.ini"
FLEET_STATE_DIR=$work/state FLEET_WORK=$work bash "$lab" --sim "$sim" --devices "$work/devices.ini" -- \
    python3 "$check" "$kestrone"
