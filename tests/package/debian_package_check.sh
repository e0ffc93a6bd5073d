#!/usr/bin/env bash
# The Debian package of this build: CPack makes it, lintian finds no error in it, its
# dependencies come from the libraries the programs link, and it installs, runs and is
# removed again with dpkg inside a throw-away root: an overlay over this machine's root in a
# mount namespace of its own (with a network namespace that has only loopback), so the
# host's packages and files stay as they were.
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
deb=$(ls "$work"/out/kestrone_*.deb)
echo "package: $(basename "$deb")"

lintian --fail-on error --display-info "$deb" || fail "lintian found errors"

depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6network6 libqt6widgets6; do
  tr ',' '\n' <<<"$depends" | awk '{print $1}' | grep -qxF "$library" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb --field "$deb" Version)" = "$version-1" ] || fail "version $(dpkg-deb --field "$deb" Version)"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in ./usr/bin/KestroneCfg ./usr/bin/kestrone ./usr/bin/nvcp-sim ./usr/share/doc/kestrone/copyright \
            ./usr/share/doc/kestrone/changelog.Debian.gz ./usr/share/kestrone/Resources/EN/String.ini \
            ./usr/share/man/man1/kestrone.1.gz ./usr/share/applications/com.norva.kestrone.desktop; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

host_status=$(dpkg-query -W -f='${Status}' kestrone 2>/dev/null || true)
host_program=$( [ -e /usr/bin/kestrone ] && echo present || echo absent )

mkdir -p "$work/upper" "$work/lower-work" "$work/root"
cp "$deb" "$work/kestrone.deb"
cat > "$work/devices.ini" <<END
[device till1]
address = 127.61.5.1
mac = 00:80:92:61:05:01
model = QL-N160
END

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
work=$1 source=$2 build=$3 version=$4
root=$work/root
mount -t overlay kestrone-root -o "lowerdir=/,upperdir=$work/upper,workdir=$work/lower-work" "$root"
[ "$(findmnt -n -o FSTYPE "$root")" = overlay ] || { echo "FAIL: no overlay root"; exit 1; }
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"
mount -t tmpfs tmpfs "$root/run"
# A tree under /tmp or /run is already hidden by the fresh folders mounted there.
[ -d "$root$source" ] && mount -t tmpfs -o ro,size=4k kestrone-hidden "$root$source"
[ -d "$root$build" ] && mount -t tmpfs -o ro,size=4k kestrone-hidden "$root$build"
cp "$work/kestrone.deb" "$work/devices.ini" "$root/tmp/"
ip link set lo up

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root version="$version" bash -s <<'CHROOT'
set -euo pipefail
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
dpkg -i /tmp/kestrone.deb >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "dpkg -i"; }
[ "$(dpkg-query -W -f='${Status}' kestrone)" = "install ok installed" ] || fail "kestrone is not installed"
for program in kestrone nvcp-sim KestroneCfg; do
  [ "$("$program" --version)" = "$program $version" ] || fail "$program --version"
done
man -w kestrone >/dev/null && man -w KestroneCfg >/dev/null && man -w nvcp-sim >/dev/null || fail "man pages not found"
bash -c 'source /usr/share/bash-completion/completions/kestrone && complete -p kestrone' >/dev/null || fail "completion"
mkdir -p /tmp/sys /tmp/dev /tmp/config
coproc SIM { exec nvcp-sim --config /tmp/devices.ini; }
sim_pid=$SIM_PID
if read -r -t 10 ready <&"${SIM[0]}" && [ "$ready" = ready ]; then
  output=$(cd / && KESTRONE_SYSFS_ROOT=/tmp/sys KESTRONE_DEV_ROOT=/tmp/dev XDG_CONFIG_HOME=/tmp/config \
           kestrone info 127.61.5.1 --timeout 2 --retry 1 2>&1) || fail "kestrone info: $output"
  grep -q QL-N160 <<<"$output" || fail "kestrone info does not show the model: $output"
else
  fail "the packaged nvcp-sim did not get ready"
fi
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true
dpkg --purge kestrone >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "dpkg --purge"; }
dpkg-query -W -f='${Status}' kestrone 2>/dev/null | grep -q "install ok installed" && fail "still installed"
for file in /usr/bin/kestrone /usr/share/kestrone /usr/share/man/man1/kestrone.1.gz; do
  [ -e "$file" ] && fail "$file left after removal"
done
[ "$failures" -eq 0 ] && echo "installed, ran and removed in the throw-away root"
exit $((failures > 0))
CHROOT
INSIDE
unshare --mount --net --propagation private bash "$work/inside.sh" "$work" "$source" "$build" "$version" ||
  fail "install, run and removal in the throw-away root"

# The host is as it was.
[ "$(dpkg-query -W -f='${Status}' kestrone 2>/dev/null || true)" = "$host_status" ] || fail "the host's package state changed"
[ "$( [ -e /usr/bin/kestrone ] && echo present || echo absent )" = "$host_program" ] || fail "the host's /usr/bin changed"

if [ "$failures" -ne 0 ]; then
  echo "$failures problems with the Debian package"
  exit 1
fi
echo "Debian package: built, clean of lintian errors, installed, run and removed without touching the host"
