#!/usr/bin/env bash
# The main job on simulated devices: installs and builds, starts simulated interfaces on
# loopback addresses and asks each for its identity with the command-line front end, runs a
# discovery in the network lab and shows the window program there.
set -euo pipefail
source "$(dirname "$0")/lib/as-root.sh"
source "$(dirname "$0")/lib/private-display.sh"
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build"
bin="$top/build"

work=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/devices.ini" <<'INI'
[device wired]
address = 127.0.77.1
mac = 00:80:92:4B:00:01
model = QL-N100
hardware = 0x0102
software = 0x0215
kind = wired
location = Front desk
admin = Store manager
printer-model = QX-210

[device wireless-a]
address = 127.0.77.2
mac = 00:80:92:4B:00:02
model = QL-N100W
hardware = 0x0103
software = 0x0301
kind = wireless
register-sets = 0x0001
ssid = shop-floor
link-ssid = shop-floor
security = 3
location = Kitchen

[device wireless-b]
address = 127.0.77.3
mac = 00:80:92:4B:00:03
model = QL-N200W
hardware = 0x0200
software = 0x0110
kind = wireless
register-sets = 0x0002
ssid = back-office
link-ssid = back-office
entry-index = 1
entry-count = 2
INI

mkfifo "$work/ready"
"$bin/Src/DeviceSim/nvcp-sim" --config "$work/devices.ini" --log "$work/requests.log" > "$work/ready" &
sim_pid=$!
read -r line < "$work/ready"
[ "$line" = "ready" ] || { echo "demo: the simulator did not start" >&2; exit 1; }

for address in 127.0.77.1 127.0.77.2 127.0.77.3; do
  echo "== kestrone info $address"
  "$bin/Src/Cli/kestrone" info "$address" --timeout 2
  echo
done

# Discovery broadcasts, so it runs only inside the project's network lab: namespaces of
# its own on two subnets, removed again when the search ends.
cat > "$work/lab-devices.ini" <<'INI'
[device front-desk]
address = 198.18.1.10
mac = 00:80:92:4B:01:01
model = QL-N100
kind = wired
printer-model = QX-210

[device kitchen]
address = 198.18.1.11
mac = 00:80:92:4B:01:02
model = QL-N100W
kind = wireless

[device back-office]
address = 198.18.2.20
mac = 00:80:92:4B:02:01
model = QL-N100
kind = wired

[device unconfigured]
address = 198.18.77.5
mac = 00:80:92:4B:03:01
model = QL-N100
kind = wired
INI

if [ "$(id -u)" -eq 0 ]; then
  echo "== kestrone discover --subnet 198.18.2.0/24 (in the network lab)"
  bash "$top/tests/lab/lab.sh" --sim "$bin/Src/DeviceSim/nvcp-sim" --devices "$work/lab-devices.ini" -- \
    "$bin/Src/Cli/kestrone" discover --subnet 198.18.2.0/24 --timeout 2 --wait 4
else
  echo "(discovery runs in network namespaces of its own: run this script as root to see it)"
fi

# The window program. Its main window searches the network as soon as it opens, so it runs
# only in the lab's admin namespace, among the simulated devices. It gets folders of its own
# for its settings, its instance locks and its device nodes: nothing of this machine's serial
# or USB ports is opened. With a display the person sees the window and ends the demo by
# closing it; without one it runs on a private X server (Xvfb, with the openbox window
# manager) in English, German and Russian, and kestrone-window-shots saves pictures of the
# main window, its menu, the About box, the IP search options and a device's TCP/IP page.
shots="$top/build/demo-window"
run_window() {
  local lang=$1 dir=$2
  mkdir -p "$dir/config" "$dir/runtime" "$dir/dev" "$dir/sys"
  chmod 700 "$dir/runtime"
  # exec: the pid of this function's background job is the program's, so it can be stopped.
  exec env XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" XDG_CACHE_HOME="$dir/config" \
      KESTRONE_DEV_ROOT="$dir/dev" KESTRONE_SYSFS_ROOT="$dir/sys" LANG="$lang" LC_ALL= LC_MESSAGES= \
      QT_QPA_PLATFORM=xcb "$bin/Src/NetConfig/app/KestroneCfg"
}
window_pictures() {
  local folder=$1 server wm
  start_private_display "$folder/.display" "$bin/tests/platform/wait-for-window-manager" ||
    { echo "demo: no private X server with a window manager" >&2; kill $server $wm 2>/dev/null; return 1; }
  local status=0 lang name try program taken
  for lang in en_US de_DE ru_RU; do
    name=${lang%_*}
    mkdir -p "$folder/$name"
    # A window that comes too late for the picture taker gets a second start of the same
    # language.
    taken=no
    for try in 1 2; do
      run_window "$lang.UTF-8" "$folder/.run-$name" >"$folder/$name/program.log" 2>&1 &
      program=$!
      if XDG_RUNTIME_DIR="$folder/.display" "$bin/tests/gui/kestrone-window-shots" "$folder/$name" >/dev/null &&
         ends_within "$program" 30; then
        taken=yes
      else
        kill "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
      fi
      rm -rf "$folder/.run-$name"
      [ "$taken" = yes ] && break
    done
    [ "$taken" = yes ] || status=1
  done
  kill "$wm" "$server"
  wait "$wm" "$server" 2>/dev/null
  return $status
}
export -f run_window ends_within window_pictures start_private_display
export bin

if [ "$(id -u)" -eq 0 ]; then
  rm -rf "$shots"
  mkdir -p "$shots"
  if [ -n "${DISPLAY:-}" ]; then
    echo "== KestroneCfg in the network lab, on your display (close the window to end the demo)"
    bash "$top/tests/lab/lab.sh" --sim "$bin/Src/DeviceSim/nvcp-sim" --devices "$work/lab-devices.ini" -- \
      bash -c 'run_window "${LANG:-en_US.UTF-8}" "$1"' window "$shots/.run"
    rm -rf "$shots/.run"
  else
    echo "== KestroneCfg in the network lab, on a private X server: pictures in $shots"
    bash "$top/tests/lab/lab.sh" --sim "$bin/Src/DeviceSim/nvcp-sim" --devices "$work/lab-devices.ini" -- \
      bash -c 'window_pictures "$1"' pictures "$shots"
    rm -rf "$shots/.display"
    find "$shots" -name '*.png' | sort
  fi
else
  echo "(the window program runs in the network lab too: run this script as root to see it)"
fi
