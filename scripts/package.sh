#!/usr/bin/env bash
# Builds the Debian package kestrone_VERSION-1_ARCH.deb into DIR/package (default
# build-package/package) and checks it with lintian, which must find no error and no
# warning (the findings it is told to expect are explained in packaging/debian/lintian-overrides).
# The programs are compiled with the hardening flags Debian's own packages get from
# dpkg-buildflags.
#   scripts/package.sh [DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build-package"}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/package/*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/package/*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends
lintian --fail-on error,warning --display-info "$deb"
echo "lintian: no error and no warning"
