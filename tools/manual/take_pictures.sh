#!/usr/bin/env bash
# Makes the manual's pictures from the real window program: KestroneCfg in each language, among
# simulated devices in the network lab (its main window searches the network as soon as it
# opens, so it runs only there), on a private X server (Xvfb with the openbox window manager).
# The pictures are saved in docs/manual/images/<LANG>/ under the names the manual sources use
# (![caption](picture:NAME)); the next build puts them into each manual.pdf.
#
#   sudo tools/manual/take_pictures.sh [BUILD [LANG...]]
#
# BUILD is the build folder (default build/); LANG limits the run to these language folders.
#
# It takes every picture the manual sources name: the main window, the search paths, the IP
# search options, the serial search, the settings sheet's printer, print-server, TCP/IP and
# wireless pages, the wireless details, and the password and change-password dialogs (those two
# are left with Cancel, so nothing is sent to a device). The program gets folders of its own for
# its settings, its instance locks and its device nodes, and one serial port of this script's
# own: a COM link to the pseudo-terminal on which a second simulator plays a serial device, so
# nothing of this machine's serial or USB ports is opened. It starts in each language from the
# locale, as a user's first start would.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)

# Language folder and the locale that starts the program in that language.
languages=(JA:ja_JP EN:en_US SC:zh_CN TC:zh_TW DE:de_DE ES:es_ES FR:fr_FR IT:it_IT NL:nl_NL PT:pt_PT
           RU:ru_RU)

# Inside the lab's admin namespace: one X server for all languages, one program run each.
if [ "${1:-}" = "--in-lab" ]; then
  bin=$2 work=$3
  shift 3
  if [ $# -gt 0 ]; then
    wanted=" $* " chosen=()
    for entry in "${languages[@]}"; do
      [[ $wanted == *" ${entry%%:*} "* ]] && chosen+=("$entry")
    done
    languages=("${chosen[@]}")
  fi
  source "$top/scripts/lib/private-display.sh"
  server= wm= serial=
  trap 'kill $serial "$wm" "$server" 2>/dev/null; wait $serial "$wm" "$server" 2>/dev/null' EXIT
  start_private_display "$work/display" "$bin/tests/platform/wait-for-window-manager" ||
    { echo "take_pictures: no private X server with a window manager" >&2; exit 1; }
  # The serial port: a simulated device in port mode on a pseudo-terminal, linked at
  # $work/serial/port, which each run's COM1 leads to. Its "ready" says the link is there.
  mkdir -p "$work/serial"
  cat >"$work/serial/device.ini" <<INI
[device counter-serial]
pty = $work/serial/port
mac = 00:80:92:5C:10:40
model = QL-N100
printer-model = QX-210
INI
  exec {ready}< <(exec "$bin/Src/DeviceSim/nvcp-sim" --config "$work/serial/device.ini")
  serial=$!
  read -r -t 20 line <&"$ready" && [ "$line" = ready ] ||
    { echo "take_pictures: the serial device did not start" >&2; exit 1; }
  status=0
  # One run of the program in one language, its windows saved by kestrone-window-shots under
  # its names, then copied under the manual's.
  picture() {
    local folder=$1 locale=$2 run="$work/run-$1-$3" program
    local links="$run/config/NORVA/Kestrone V3/dosdevices"
    mkdir -p "$links" "$run/dev" "$run/sys" "$run/shots"
    mkdir -m 700 "$run/runtime"
    ln -s "$work/serial/port" "$links/com1"
    env XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/config" XDG_RUNTIME_DIR="$run/runtime" \
        KESTRONE_DEV_ROOT="$run/dev" KESTRONE_SYSFS_ROOT="$run/sys" \
        LANG="$locale.UTF-8" LC_ALL= LC_MESSAGES= QT_QPA_PLATFORM=xcb \
        "$bin/Src/NetConfig/app/KestroneCfg" >"$run/program.log" 2>&1 &
    program=$!
    if XDG_RUNTIME_DIR="$work/display" "$bin/tests/gui/kestrone-window-shots" --manual "$run/shots" >/dev/null &&
       ends_within "$program" 30; then
      local images="$top/docs/manual/images/$folder" shot
      mkdir -p "$images"
      # The pictures the demo takes too have names of their own; the others have the manual's.
      for shot in main:main-window ip-search:ip-search-options tcpip:page-tcpip search-paths serial-search \
                  page-printer page-print-server page-wireless wireless-details password change-password; do
        cp "$run/shots/${shot%%:*}.png" "$images/${shot#*:}.png"
      done
      return 0
    fi
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    echo "take_pictures: $folder, try $3: the program said:" >&2
    sed 's/^/  /' "$run/program.log" >&2
    return 1
  }
  # A window that comes too late for the picture taker gets a second try.
  for entry in "${languages[@]}"; do
    if picture "${entry%%:*}" "${entry#*:}" 1 || picture "${entry%%:*}" "${entry#*:}" 2; then
      echo "take_pictures: ${entry%%:*} done"
    else
      status=1
    fi
  done
  exit $status
fi

source "$top/scripts/lib/as-root.sh"
bin=$(cd "${1:-$top/build}" && pwd)
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Devices the main window finds beside the admin host: two wired ones, whose TCP/IP page offers
# every method and shows the fixed address chosen, and a wireless one that offers both modes and
# every security in each of them, holding an infrastructure link with a pre-shared key.
cat >"$work/devices.ini" <<'INI'
[device checkout-1]
address = 198.18.1.21
gateway = 198.18.1.254
mac = 00:80:92:5C:10:21
model = QL-N100
kind = wired
ip-caps = 0x801F
ip-method = 0x8000
location = Checkout 1
admin = Store IT
printer-model = QX-210

[device checkout-2]
address = 198.18.1.22
gateway = 198.18.1.254
mac = 00:80:92:5C:10:22
model = QL-N100
kind = wired
ip-caps = 0x801F
ip-method = 0x8000
location = Checkout 2
admin = Store IT
printer-model = QX-210

[device kitchen]
address = 198.18.1.30
gateway = 198.18.1.254
mac = 00:80:92:5C:10:30
model = QL-N100W
kind = wireless
ip-caps = 0x801F
ip-method = 0x8000
location = Kitchen
admin = Store IT
printer-model = QM-80
comm-mode-caps = 0x03
comm-mode = 1
security-caps = 0x000F
security-caps-adhoc = 0x000F
security = 3
ssid = Shop-WLAN
link-ssid = Shop-WLAN
link-signal = 40
link-noise = 90
INI

bash "$top/tests/lab/lab.sh" --sim "$bin/Src/DeviceSim/nvcp-sim" --devices "$work/devices.ini" -- \
  bash "$top/tools/manual/take_pictures.sh" --in-lab "$bin" "$work" "$@"
