#!/usr/bin/env bash
# The bash completion of kestrone, sourced and called as bash calls it (COMP_WORDS and
# COMP_CWORD set), with `kestrone ports` pointed at a fixture of the test's own: two USB
# interfaces in a sysfs tree and one serial port, a pseudo-terminal of the simulator linked
# in the COM links folder. Never this machine's nodes.
#   completion_check.sh COMPLETION KESTRONE NVCP_SIM
set -euo pipefail
completion=$1 kestrone=$2 sim=$3

work=$(mktemp -d)
sim_pid=""
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for n in 1 2; do
  usb=$work/sys/bus/usb/devices/1-$n
  mkdir -p "$usb" "$usb:1.0/usbmisc/lp$((n - 1))"
  echo "QL-V58 test board $n" > "$usb/product"
  echo 07 > "$usb:1.0/bInterfaceClass"
  echo "DEVNAME=usb/lp$((n - 1))" > "$usb:1.0/usbmisc/lp$((n - 1))/uevent"
done
mkdir -p "$work/dev" "$work/config/NORVA/Kestrone V3/dosdevices"
printf '[device serial1]\npty = %s\n' "$work/serial1" > "$work/devices.ini"
coproc SIM { exec "$sim" --config "$work/devices.ini"; }
sim_pid=$SIM_PID
read -r -t 10 ready <&"${SIM[0]}" && [[ $ready == ready ]] || { echo "FAIL: simulator not ready"; exit 1; }
ln -s "$work/serial1" "$work/config/NORVA/Kestrone V3/dosdevices/com5"
export KESTRONE_SYSFS_ROOT=$work/sys KESTRONE_DEV_ROOT=$work/dev XDG_CONFIG_HOME=$work/config

source "$completion"
failures=0

# compopt works only while bash completes; here it notes the options the completion asks for.
compopt() { completion_options+="$* "; }

# complete BREAKS WORD... : the sorted replies of the completion for those words, the last
# one being completed, and after them the compopt options it asked for, if any.
complete_words() {
  local COMP_WORDBREAKS=$1
  shift
  local -a COMP_WORDS=("$kestrone" "$@")
  local COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMPREPLY=() completion_options=""
  _kestrone
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
  [[ -z $completion_options ]] || echo "(${completion_options% })"
}

expect() {  # WHY EXPECTED BREAKS WORD...
  local why=$1 expected=$2 got
  shift 2
  got=$(complete_words "$@" | paste -sd ' ')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: $why: kestrone ${*:2} gave \"$got\", expected \"$expected\""
    failures=$((failures + 1))
  fi
}

split=$' \t\n"\'><=;|&(:'  # bash's default: ':' splits words
whole=$' \t\n"\'><=;|&('
expect "commands" "discover doctor exporter help info passwd ports reset set" "$split" ""
expect "program options" "--help --version" "$split" "-"
expect "one command" "discover" "$split" "di"
expect "help's commands" "discover doctor exporter info passwd ports reset set" "$split" help ""
expect "info options" "--baud --flow --help --json --mac --parity --retry --timeout --trace --via" "$split" info --
expect "discover option by prefix" "--wait" "$split" discover --w
expect "ports kinds" "com usb" "$split" ports ""
expect "ports takes one kind" "" "$split" ports usb ""
expect "ports options" "--json" "$split" ports usb --j
expect "doctor takes no argument" "" "$split" doctor ""
expect "flow values" "dtr-dsr none rts-cts xon-xoff" "$split" info com : 5 --flow ""
expect "parity by prefix" "odd" "$split" info --parity o
expect "baud values" "115200" "$split" info --baud 11
expect "a value of the user's" "" "$split" info --timeout ""
expect "a MAC is one argument" "" "$split" info --mac 00 : 80
expect "no target beside --mac" "--json" "$split" info --mac 00 : 80 : 92 : 11 : 22 : 33 --js
expect "no target beside --mac" "" "$split" info --mac 00 : 80 : 92 : 11 : 22 : 33 ""
expect "every port target" "com:5 usb:USB0 usb:USB1" "$split" info ""
expect "usb names after the colon" "USB0 USB1" "$split" info usb : ""
expect "usb name by prefix" "USB1" "$split" info usb : USB1
expect "com numbers after the colon" "5" "$split" info com : ""
expect "targets of a kind by prefix" "usb:USB0 usb:USB1" "$split" info us
expect "whole words without ':' splitting" "usb:USB0 usb:USB1" "$whole" info usb:
expect "com as a whole word" "com:5" "$whole" info com:
expect "one target only" "" "$split" info 192.168.0.10 ""
expect "set takes many targets" "com:5 usb:USB0 usb:USB1" "$split" set 192.168.0.10 --gateway 192.168.0.1 ""
expect "reset takes one" "" "$split" reset 192.168.0.10 ""
expect "set's method values" "manual" "$split" set --method ma
expect "on and off" "off on" "$split" set --apipa ""
expect "a WEP key's number" "1 2 3 4" "$split" passwd --ask-wep-key ""
expect "a value of the user's for set" "" "$split" set --location ""
expect "a file for the discover output, as a file name" "$work/devices.ini (-o filenames)" "$split" set --from-discover "$work/devices"
mkdir -p "$work/lists of tills"
touch "$work/lists of tills/north.txt"
expect "a folder, which bash ends with a slash" "$work/lists of tills (-o filenames)" "$split" set --targets "$work/lists"
expect "a name with a blank, which bash escapes" "$work/lists of tills/north.txt (-o filenames)" "$split" \
  set --targets "$work/lists of tills/n"

# The options offered are those each command's help names.
for command in info ports discover doctor exporter set reset passwd; do
  from_help=$("$kestrone" "$command" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u | paste -sd ' ')
  expect "$command options against its help" "$from_help" "$split" "$command" --
done

if ((failures)); then
  echo "$failures completion cases failed"
  exit 1
fi
echo "completion: all cases pass"
