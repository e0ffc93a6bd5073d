#!/usr/bin/env bash
# The Debian packages of this build: CPack makes kestrone, kestrone-gui and kestrone-sim,
# lintian finds no error in them, their dependencies come from the libraries the programs
# link (the command line's reach no window library, however deep), and each installs, runs
# and is removed again with dpkg inside a throw-away root of its own: an overlay over this
# machine's root in a mount namespace of its own (with a network namespace that has only
# loopback), so the host's packages and files stay as they were. The command line's root
# has the window libraries removed before kestrone is installed and run there.
#   debian_package_check.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the throw-away root (mount and network namespaces, overlay) needs root"
  exit 77
fi

work=$(mktemp -d /tmp/kestrone-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
mkdir -p "$work/debs"
for package in kestrone kestrone-gui kestrone-sim; do
  deb=$(ls "$work/out/${package}_"*.deb)
  cp "$deb" "$work/debs/$package.deb"
  echo "package: $(basename "$deb")"
done
debs=$work/debs

lintian --fail-on error --display-info "$debs"/*.deb || fail "lintian found errors"

field() { dpkg-deb --field "$debs/$1.deb" "$2"; }
names() { tr ',' '\n' | awk '{print $1}' | sed '/^$/d'; }
# Every package a package's dependencies bring, however deep.
closure() {
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "$@" | grep -v '^ ' | sort -u
}
window_libraries='^(libqt6gui6|libqt6widgets6|libqt6svg6|libqt6network6|libx11-6|libxcb1|libwayland-client0|libgl1|libegl1|libfontconfig1)$'

for package in kestrone kestrone-gui kestrone-sim; do
  [ "$(field $package Version)" = "$version-1" ] || fail "$package version $(field $package Version)"
done
declare -A needs=(
  [kestrone]="libc6 libstdc++6 libqt6core6"
  [kestrone-gui]="kestrone libc6 libstdc++6 libqt6core6 libqt6network6 libqt6widgets6"
  [kestrone-sim]="libc6 libstdc++6"
)
for package in "${!needs[@]}"; do
  depends=$(field "$package" Depends)
  for name in ${needs[$package]}; do
    names <<<"$depends" | grep -qxF "$name" || fail "$package: Depends lacks $name: $depends"
  done
done
tr ',' '\n' <<<"$(field kestrone-gui Depends)" | grep -qxE " ?kestrone \(= $version-1\)" ||
  fail "kestrone-gui does not depend on this very kestrone: $(field kestrone-gui Depends)"
reached=$(closure $(field kestrone Depends | names))
grep -E "$window_libraries" <<<"$reached" && fail "kestrone's dependencies reach window libraries"
names <<<"$(field kestrone-sim Depends)" | grep '^libqt6' && fail "kestrone-sim depends on Qt"
[ -z "$(field kestrone Recommends)" ] || fail "kestrone recommends $(field kestrone Recommends)"

# What each package holds, and what belongs to another one.
contents() { dpkg-deb --contents "$debs/$1.deb" | awk '{print $6}'; }
declare -A holds=(
  [kestrone]="./usr/bin/kestrone ./usr/share/kestrone/Resources/EN/String.ini ./usr/share/kestrone/Resources/JA/String.ini
              ./usr/share/man/man1/kestrone.1.gz ./usr/share/bash-completion/completions/kestrone
              ./usr/lib/systemd/system/kestrone-exporter.service
              ./usr/share/doc/kestrone/examples/kestrone-exporter.rules.yml"
  [kestrone-gui]="./usr/bin/KestroneCfg ./usr/share/kestrone/Resources/EN/manual.pdf ./usr/share/kestrone/Resources/RU/manual.pdf
                  ./usr/share/man/man1/KestroneCfg.1.gz ./usr/share/applications/com.norva.kestrone.desktop
                  ./usr/share/metainfo/com.norva.kestrone.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/com.norva.kestrone.svg"
  [kestrone-sim]="./usr/bin/nvcp-sim ./usr/share/man/man1/nvcp-sim.1.gz"
)
for package in "${!holds[@]}"; do
  list=$(contents "$package")
  for file in ${holds[$package]} ./usr/share/doc/$package/copyright ./usr/share/doc/$package/changelog.Debian.gz; do
    grep -qxF "$file" <<<"$list" || fail "$package lacks $file"
  done
  for other in "${!holds[@]}"; do
    [ "$other" = "$package" ] && continue
    for file in ${holds[$other]}; do
      grep -qxF "$file" <<<"$list" && fail "$package holds $other's $file"
    done
  done
done

host_status=$(dpkg-query -W -f='${Status}' kestrone 2>/dev/null || true)
host_program=$( [ -e /usr/bin/kestrone ] && echo present || echo absent )

# A simulator for the command line's root, from the package but not installed there.
dpkg-deb --extract "$debs/kestrone-sim.deb" "$work/sim"
cat > "$work/devices.ini" <<END
[device till1]
address = 127.61.5.1
mac = 00:80:92:61:05:01
model = QL-N160
END

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
work=$1 source=$2 build=$3 version=$4 scenario=$5
root=$work/root-$scenario
mkdir -p "$work/upper-$scenario" "$work/overlay-work-$scenario" "$root"
mount -t overlay kestrone-root -o "lowerdir=/,upperdir=$work/upper-$scenario,workdir=$work/overlay-work-$scenario" "$root"
[ "$(findmnt -n -o FSTYPE "$root")" = overlay ] || { echo "FAIL: no overlay root"; exit 1; }
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"
mount -t tmpfs tmpfs "$root/run"
# A tree under /tmp or /run is already hidden by the fresh folders mounted there.
[ -d "$root$source" ] && mount -t tmpfs -o ro,size=4k kestrone-hidden "$root$source"
[ -d "$root$build" ] && mount -t tmpfs -o ro,size=4k kestrone-hidden "$root$build"
cp "$work"/debs/*.deb "$work/devices.ini" "$work/sim/usr/bin/nvcp-sim" "$root/tmp/"
ip link set lo up

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root version="$version" \
  scenario="$scenario" bash -s <<'CHROOT'
set -euo pipefail
failures=0
fail() { echo "FAIL ($scenario): $*"; failures=$((failures + 1)); }
install() { dpkg -i "$@" >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "dpkg -i $*"; }; }
purge() { dpkg --purge "$@" >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "dpkg --purge $*"; }; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -qx "install ok installed"; }
gone() { for file in "$@"; do [ -e "$file" ] && fail "$file left after removal"; done; return 0; }
folders=(KESTRONE_SYSFS_ROOT=/tmp/sys KESTRONE_DEV_ROOT=/tmp/dev XDG_CONFIG_HOME=/tmp/config XDG_RUNTIME_DIR=/tmp/runtime)
run() { env "${folders[@]}" "$@"; }
mkdir -p /tmp/sys /tmp/dev /tmp/config /tmp/runtime
chmod 700 /tmp/runtime
cd /

# Starts a simulator program; reads it the way the command line does.
read_device() {
  coproc SIM { exec "$1" --config /tmp/devices.ini; }
  local sim_pid=$SIM_PID ready output
  if read -r -t 10 ready <&"${SIM[0]}" && [ "$ready" = ready ]; then
    output=$(run kestrone info 127.61.5.1 --timeout 2 --retry 1 2>&1) || fail "kestrone info: $output"
    grep -q QL-N160 <<<"$output" || fail "kestrone info does not show the model: $output"
  else
    fail "$1 did not get ready"
  fi
  kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true
}

case $scenario in
cli)
  # The window libraries leave first, whatever on this machine needs them: kestrone must
  # install (dpkg checks its dependencies) and run without them.
  dpkg --remove --force-depends libqt6widgets6 libqt6svg6 libqt6gui6 >/tmp/dpkg.log 2>&1 ||
    { cat /tmp/dpkg.log; fail "removing the window libraries"; }
  ldconfig
  ldconfig -p | grep -E 'libQt6(Gui|Widgets)\.so' && fail "window libraries left in the root"
  install /tmp/kestrone.deb
  installed kestrone || fail "kestrone is not installed"
  installed kestrone-gui && fail "kestrone-gui came with kestrone"
  [ "$(kestrone --version)" = "kestrone $version" ] || fail "kestrone --version: $(kestrone --version 2>&1)"
  man -w kestrone >/dev/null || fail "man page kestrone not found"
  bash -c 'source /usr/share/bash-completion/completions/kestrone && complete -p kestrone' >/dev/null || fail "completion"
  read_device /tmp/nvcp-sim
  [ -e /usr/bin/KestroneCfg ] || [ -e /usr/bin/nvcp-sim ] && fail "another package's program came with kestrone"
  purge kestrone
  gone /usr/bin/kestrone /usr/share/kestrone /usr/share/man/man1/kestrone.1.gz /usr/share/doc/kestrone
  ;;
sim)
  install /tmp/kestrone-sim.deb
  installed kestrone && fail "kestrone came with kestrone-sim"
  [ "$(nvcp-sim --version)" = "nvcp-sim $version" ] || fail "nvcp-sim --version"
  man -w nvcp-sim >/dev/null || fail "man page nvcp-sim not found"
  # The installed simulator, read by a command line installed after it.
  install /tmp/kestrone.deb
  read_device nvcp-sim
  purge kestrone-sim kestrone
  gone /usr/bin/nvcp-sim /usr/share/man/man1/nvcp-sim.1.gz /usr/share/doc/kestrone-sim
  ;;
gui)
  install /tmp/kestrone.deb /tmp/kestrone-gui.deb
  installed kestrone-gui || fail "kestrone-gui is not installed"
  installed kestrone-sim && fail "kestrone-sim came with kestrone-gui"
  [ "$(KestroneCfg --version)" = "KestroneCfg $version" ] || fail "KestroneCfg --version"
  man -w KestroneCfg >/dev/null || fail "man page KestroneCfg not found"
  # Past its installation check (the string files of kestrone, the manuals of kestrone-gui)
  # the window program takes its single-instance lock.
  # exec: $! is the window program's own pid, so killing it stops the program.
  (exec env "${folders[@]}" QT_QPA_PLATFORM=offscreen KestroneCfg >/tmp/window.log 2>&1) &
  window_pid=$!
  lock=/tmp/runtime/KestroneCfg.lock
  for _ in $(seq 100); do
    [ -e "$lock" ] && ! flock -n "$lock" true && break
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -e "$lock" ] && ! flock -n "$lock" true ||
    fail "KestroneCfg did not get past its installation check: $(cat /tmp/window.log)"
  kill "$window_pid" 2>/dev/null || true
  wait "$window_pid" 2>/dev/null || true
  purge kestrone-gui
  gone /usr/bin/KestroneCfg /usr/share/kestrone/Resources/EN/manual.pdf /usr/share/applications/com.norva.kestrone.desktop
  # The command line keeps its string files.
  [ -f /usr/share/kestrone/Resources/EN/String.ini ] || fail "kestrone lost its string files with kestrone-gui"
  purge kestrone
  gone /usr/bin/kestrone /usr/share/kestrone
  ;;
esac
[ "$failures" -eq 0 ] && echo "$scenario: installed, ran and removed in a throw-away root"
exit $((failures > 0))
CHROOT
INSIDE
for scenario in cli sim gui; do
  unshare --mount --net --propagation private bash "$work/inside.sh" "$work" "$source" "$build" "$version" "$scenario" ||
    fail "$scenario: install, run and removal in its throw-away root"
done

# The host is as it was.
[ "$(dpkg-query -W -f='${Status}' kestrone 2>/dev/null || true)" = "$host_status" ] || fail "the host's package state changed"
[ "$( [ -e /usr/bin/kestrone ] && echo present || echo absent )" = "$host_program" ] || fail "the host's /usr/bin changed"

if [ "$failures" -ne 0 ]; then
  echo "$failures problems with the Debian packages"
  exit 1
fi
echo "Debian packages: built, clean of lintian errors, each installed, run and removed alone without touching the host"
