#!/usr/bin/env bash
# The exporter's systemd unit: systemd-analyze verify passes on it (with ExecStart pointing at
# the built program, and its man page where man finds it), the sandbox the exporter is meant
# to run in is asked for, and systemd-analyze security rates its exposure at most 2.0, the
# score printed.
#   exporter_unit_check.sh UNIT KESTRONE MAN_DIR
set -uo pipefail
unit=$1 kestrone=$2 man_dir=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v systemd-analyze >/dev/null || { echo "FAIL: systemd-analyze is not installed"; exit 1; }
grep -q '^ExecStart=[^ ]*/kestrone exporter \$OPTIONS$' "$unit" || fail "ExecStart runs no kestrone exporter"
for setting in DynamicUser=yes ProtectSystem=strict 'RestrictAddressFamilies=AF_INET AF_NETLINK AF_UNIX' \
               CapabilityBoundingSet= AmbientCapabilities= NoNewPrivileges=yes PrivateDevices=yes; do
  grep -qxF "$setting" "$unit" || fail "the unit lacks $setting"
done

mkdir -p "$work/units" "$work/man/man1"
sed "s|^ExecStart=[^ ]*/kestrone |ExecStart=$kestrone |" "$unit" >"$work/units/kestrone-exporter.service"
cp "$man_dir/kestrone.1" "$work/man/man1/kestrone.1"
MANPATH=$work/man systemd-analyze verify "$work/units/kestrone-exporter.service" || fail "systemd-analyze verify"
security=$(systemd-analyze security --offline=yes --threshold=20 "$work/units/kestrone-exporter.service" 2>&1)
status=$?
grep -F "Overall exposure level" <<<"$security"
((status == 0)) || fail "exposure above 2.0"

if ((failures)); then exit 1; fi
echo "unit: all checks pass"
