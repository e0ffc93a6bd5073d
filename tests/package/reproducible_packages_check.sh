#!/usr/bin/env bash
# Two package builds of one commit (scripts/package.sh, each in an empty build folder) give
# the same three packages, byte for byte. Where they differ, the files inside that differ
# are named. The compiler's cache is used where it is installed, so the second build (and
# a later run's first) compiles little; everything else (resources, man pages, manuals,
# icons, links, packages) is made again. The package build folder is one of this build
# tree's, so that the compiler sees the same command lines from run to run.
#   reproducible_packages_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
package_build=$2/reproducible-package
work=$(mktemp -d /tmp/kestrone-reproducible.XXXXXX)
trap 'rm -rf "$work" "$package_build"' EXIT
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
export BUILD_JOBS=${BUILD_JOBS:-4}
unset SOURCE_DATE_EPOCH

for build in first second; do
  rm -rf "$package_build"
  bash "$source/scripts/package.sh" "$package_build" "${launcher[@]}" >"$work/$build.log" 2>&1 ||
    { cat "$work/$build.log"; echo "FAIL: the $build package build failed"; exit 1; }
  mkdir -p "$work/$build"
  mv "$package_build"/package/*.deb "$work/$build/"
done

failures=0
for deb in "$work"/first/*.deb; do
  name=$(basename "$deb")
  if [ ! -f "$work/second/$name" ]; then
    echo "FAIL: the second build made no $name"; failures=$((failures + 1)); continue
  fi
  if cmp -s "$deb" "$work/second/$name"; then
    echo "same: $name"
    continue
  fi
  failures=$((failures + 1))
  echo "FAIL: $name differs between the two builds"
  for build in first second; do
    mkdir -p "$work/unpacked/$build/$name"
    dpkg-deb --raw-extract "$work/$build/$name" "$work/unpacked/$build/$name"
  done
  diff -rq "$work/unpacked/first/$name" "$work/unpacked/second/$name" || true
  diff <(dpkg-deb --contents "$deb") <(dpkg-deb --contents "$work/second/$name") || true
done
[ "$failures" -eq 0 ] || exit 1
echo "two builds of one commit gave the same packages"
