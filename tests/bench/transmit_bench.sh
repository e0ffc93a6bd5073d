#!/usr/bin/env bash
# The write benchmark: simulated boards in the network lab that restart in 0.3 s, 3 s and
# 15 s after a new address, and one that restarts in 15 s after a factory default. For each,
# one `kestrone set` (a new address) or `kestrone reset` run from the admin namespace, each
# run in a lab of its own, so every write starts from the boards as configured; it
# prints the wall time from the command's start to its confirmation, beside the fixed waits
# the write used to take (the library's 5 s and the restart wait of 20 s, 40 s after a
# factory default). No figure is judged: it measures, it does not assert; the exit status
# is 1 only when a run did not end with its device confirmed.
#
#   transmit_bench.sh [--runs R] --sim NVCP_SIM --kestrone KESTRONE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=1 sim="" kestrone=""
usage() {
    echo "usage: transmit_bench.sh [--runs R] --sim NVCP_SIM --kestrone KESTRONE" >&2
    exit 2
}
while (($#)); do
    case $1 in
        --runs | --sim | --kestrone) (($# >= 2)) || usage; printf -v "${1#--}" '%s' "$2"; shift 2 ;;
        *) usage ;;
    esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage
[[ -n $sim && -x $kestrone ]] || usage

work=$(mktemp -d "${TMPDIR:-/tmp}/ktbench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# NAME ADDRESS RESTART_MS COMMAND: set moves the board 100 addresses up, reset restores it.
cases=(
    "restart0300 198.18.1.11 300 set"
    "restart3000 198.18.1.12 3000 set"
    "restart15000 198.18.1.13 15000 set"
    "factory15000 198.18.1.14 15000 reset"
)
: >"$work/devices.ini"
i=0
for c in "${cases[@]}"; do
    read -r name address restart _ <<<"$c"
    i=$((i + 1))
    printf '[device %s]\naddress = %s\nmac = 02:00:5E:20:01:%02X\npassword = bench-pw\nrestart-ms = %s\n\n' \
        "$name" "$address" "$i" "$restart" >>"$work/devices.ini"
done
printf 'bench-pw\n' >"$work/password"
chmod 600 "$work/password"

cat >"$work/in_lab.sh" <<'INLAB'
set -uo pipefail
kestrone=$1 run=$2 password=$3; shift 3
status=0
now_ms() { echo $(($(date +%s%N) / 1000000)); }
for c in "$@"; do
    read -r name address restart command <<<"$c"
    last=${address##*.} base=${address%.*}
    moved="$base.$((last + 100))"
    start=$(now_ms)
    if [[ $command == set ]]; then
        "$kestrone" set "$address" --method manual --ip "$moved" --mask 255.255.255.0 \
            --password-file "$password" --quiet >"$password.out" 2>"$password.err"
    else
        "$kestrone" reset "$address" --password-file "$password" --quiet >"$password.out" 2>"$password.err"
    fi
    rc=$?
    took=$(($(now_ms) - start))
    [[ $command == set ]] && today=25 || today=45
    printf 'run %d: %-13s restart %5.1f s: %s confirmed after %6.2f s (status %d; the fixed waits took %d s): %s\n' \
        "$run" "$name" "$(awk -v r="$restart" 'BEGIN { print r / 1000 }')" "$command" \
        "$(awk -v t="$took" 'BEGIN { print t / 1000 }')" "$rc" "$today" "$(grep -m1 'found again' "$password.out")"
    ((rc == 0)) || { status=1; sed 's/^/    /' "$password.err"; }
done
exit $status
INLAB
echo "write benchmark: $runs run(s) of each case"
status=0
for ((run = 1; run <= runs; ++run)); do
    bash "$here/../lab/lab.sh" --sim "$sim" --devices "$work/devices.ini" -- \
        bash "$work/in_lab.sh" "$kestrone" "$run" "$work/password" "${cases[@]}"
    rc=$?
    ((rc == 77)) && exit 77  # not root: the lab cannot be built
    ((rc == 0)) || status=1
done
exit $status
