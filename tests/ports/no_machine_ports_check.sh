#!/usr/bin/env bash
# Every test of a CTest run starts with the ports layer pointed at an empty tree of the
# build's own (tests/CMakeLists.txt): no device nodes, no sysfs, no COM links of the user.
# With the command-line front end given, `kestrone ports` must then list no port at all,
# whatever serial and USB ports this machine has.
#
#   no_machine_ports_check.sh [KESTRONE]
set -euo pipefail
fail() { echo "no-machine-ports: $*" >&2; exit 1; }

for variable in KESTRONE_DEV_ROOT KESTRONE_SYSFS_ROOT XDG_CONFIG_HOME; do
  value=${!variable:-}
  [ -n "$value" ] || fail "$variable is not set for the tests"
  [ -d "$value" ] || fail "$variable=$value is no folder"
done
[ "$KESTRONE_DEV_ROOT" != /dev ] || fail "the tests see this machine's device nodes"
[ "$KESTRONE_SYSFS_ROOT" != /sys ] || fail "the tests see this machine's sysfs"
[ -z "$(ls -A "$KESTRONE_DEV_ROOT")" ] || fail "the tests' device folder is not empty"
[ -z "$(ls -A "$KESTRONE_SYSFS_ROOT/bus/usb/devices")" ] || fail "the tests' sysfs has USB devices"
[ ! -e "$XDG_CONFIG_HOME/NORVA/Kestrone V3/dosdevices" ] || fail "the tests' config folder has COM links"

if [ $# -gt 0 ]; then
  listed=$("$1" ports) || fail "kestrone ports failed"
  [ -z "$listed" ] || fail "kestrone ports lists ports of this machine: $listed"
fi
echo "no-machine-ports: the tests see no serial or USB port of this machine"
