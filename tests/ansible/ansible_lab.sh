#!/usr/bin/env bash
# The Ansible lab: two shops, each a network lab of its own (lab.sh) with boards on its
# admin's wire and a state file for each board in this run's folder. The second shop's lab
# runs inside the first's, and ansible_lab_check.py runs in the second shop's admin
# namespace; it reaches the first shop's admin namespace by its name.
#
#   ansible_lab.sh LAB_SH NVCP_SIM KESTRONE CHECK COLLECTION PLAYBOOK
#
# Shop 1 has 10 boards, shop 2 has 11: its last one has a password that the inventory does
# not know. Exit status: the check's; 77 when not root (skipped).
set -uo pipefail
lab=$1 sim=$2 kestrone=$3 check=$4 collection=$5 playbook=$6

if [[ ${ANSIBLE_LAB_STAGE-} == shop1 ]]; then
    # In shop 1's admin namespace: the lab of shop 2 around the check.
    export SHOP1_ID=$LAB_ID SHOP1_DEVICES=$LAB_DEVICES SHOP1_LOGS=$LAB_LOGS
    exec env -u ANSIBLE_LAB_STAGE bash "$lab" --sim "$sim" --devices "$ANSIBLE_LAB_WORK/shop2.ini" -- \
        python3 "$check" "$kestrone" "$collection" "$playbook"
fi

[[ $(id -u) -eq 0 ]] || { echo "ansible lab: skipped: network namespaces need root" >&2; exit 77; }
command -v ansible-playbook >/dev/null && command -v ansible-galaxy >/dev/null ||
    { echo "ansible lab: ansible-core is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/ansiblelab.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/state"
boards() {  # boards SHOP COUNT
    local shop=$1 count=$2 i password
    for ((i = 0; i < count; i++)); do
        password=Shop$shop-pw-$((4400 + shop))
        ((shop == 2 && i == count - 1)) && password=Unknown-pw-8123
        printf '[device s%db%d]\naddress = 198.18.1.%d\nmac = 02:00:5E:0%d:00:%02X\n' "$shop" "$i" $((i + 2)) "$shop" "$i"
        printf 'model = QL-N100\npassword = %s\nrestart-ms = 1000\n' "$password"
        printf 'state-file = %s/state/s%db%d.state\n' "$work" "$shop" "$i"
    done
}
boards 1 10 >"$work/shop1.ini"
boards 2 11 >"$work/shop2.ini"
ANSIBLE_LAB_STAGE=shop1 ANSIBLE_LAB_WORK=$work ANSIBLE_LAB_STATE=$work/state \
    bash "$lab" --sim "$sim" --devices "$work/shop1.ini" -- bash "${BASH_SOURCE[0]}" "$@"
