#!/usr/bin/env bash
# Builds the Debian packages kestrone, kestrone-gui and kestrone-sim (NAME_VERSION-1_ARCH.deb)
# and the Ansible collection of ansible/ (norva-kestrone-VERSION.tar.gz) into DIR/package
# (default build-package/package), and checks the packages with lintian, which must find no
# error and no warning (the findings it is told to expect are explained in
# packaging/debian/*.lintian-overrides). The programs are compiled with the hardening flags
# Debian's own packages get from dpkg-buildflags; the tests are not built.
#
# Two runs on one commit give the same packages, byte for byte, in any folder: every date the
# build writes (the resources compiled into the window program, the fonts in the manuals, the
# file times in the packages) is SOURCE_DATE_EPOCH, taken from the last commit unless it is
# set already, and the compiler records the source and build folders as "." and "build".
#   scripts/package.sh [DIR [CMAKE_OPTION...]]
# BUILD_JOBS sets the parallel compiles (default: the number of cores).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build-package"}
[ $# -gt 0 ] && shift
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct 2>/dev/null) ||
    { echo "package: SOURCE_DATE_EPOCH is not set and $top has no commit to take it from" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
echo "package: SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC)"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags maps the folder it runs in to "."; the build folder, given last, wins for
# the files below it.
cxxflags="$(cd "$top" && dpkg-buildflags --get CPPFLAGS) $(cd "$top" && dpkg-buildflags --get CXXFLAGS)"
cxxflags+=" -ffile-prefix-map=$dir=build"
ldflags=$(cd "$top" && dpkg-buildflags --get LDFLAGS)
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" "$@" >/dev/null
cmake --build "$dir" -j "${BUILD_JOBS:-$(nproc)}"
rm -f "$dir"/package/*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
for deb in "$dir"/package/*.deb; do
  echo "package: $deb"
  dpkg-deb --field "$deb" Package Version Depends Recommends
done
lintian --fail-on error,warning --display-info "$dir"/package/*.deb
echo "lintian: no error and no warning"

# The Ansible collection beside the packages, norva-kestrone-VERSION.tar.gz: its version is
# the project's with a patch number (3.30 is 3.30.0), which galaxy.yml must give.
version=$(sed -n 's/^project(Kestrone VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[[ $version =~ ^[0-9]+\.[0-9]+$ ]] && version=$version.0
grep -qx "version: $version" "$top/ansible/galaxy.yml" ||
  { echo "package: ansible/galaxy.yml does not give the project's version $version" >&2; exit 1; }
rm -f "$dir"/package/norva-kestrone-*.tar.gz
ansible-galaxy collection build "$top/ansible" --output-path "$dir/package" >/dev/null
echo "package: $dir/package/norva-kestrone-$version.tar.gz"
