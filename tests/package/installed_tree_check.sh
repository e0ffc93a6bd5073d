#!/usr/bin/env bash
# `cmake --install` into a DESTDIR: every file in its standard place, and the installed
# programs, moved to another folder, run with the source and build trees out of reach (empty
# folders mounted over them) in a network namespace of their own that has only loopback:
# every program says its version, kestrone reads a simulated device, and the window program
# passes its installation check offscreen (where it is built).
#   installed_tree_check.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: hiding the source tree needs a mount and a network namespace, which need root"
  exit 77
fi

work=$(mktemp -d /tmp/kestrone-installed.XXXXXX)
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >/dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

id=com.norva.kestrone
expected=(
  bin/kestrone bin/nvcp-sim
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/kestrone.1.gz share/man/man1/nvcp-sim.1.gz share/man/man1/KestroneCfg.1.gz
  share/bash-completion/completions/kestrone
)
for size in 16 22 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for language in JA EN SC TC DE ES FR IT NL PT RU; do
  expected+=("share/kestrone/Resources/$language/String.ini" "share/kestrone/Resources/$language/manual.pdf")
done
window_program=no
[ -e "$build/Src/NetConfig/app/KestroneCfg" ] && { window_program=yes; expected+=(bin/KestroneCfg); }
for file in "${expected[@]}"; do
  [ -f "$work/stage/usr/$file" ] && [ ! -L "$work/stage/usr/$file" ] || fail "no file usr/$file"
done
# Nothing installed leads back into the trees it came from.
while IFS= read -r link; do fail "installed link $link -> $(readlink "$link")"; done < <(find "$work/stage" -type l)
if grep -rlF --exclude-dir=bin -e "$source" -e "$build" "$work/stage" >/dev/null; then
  fail "installed data files name the source or build tree: $(grep -rlF --exclude-dir=bin -e "$source" -e "$build" "$work/stage" | head -3)"
fi
for page in kestrone nvcp-sim KestroneCfg; do
  zcat "$work/stage/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH \"$page\" \"1\"" || fail "man page $page.1.gz is no man page"
done

# The copy that runs lives elsewhere than where it was installed.
mkdir -p "$work/moved"
cp -a "$work/stage/usr" "$work/moved/usr"
mkdir -p "$work/sys" "$work/dev" "$work/config" "$work/run" "$work/home"
chmod 700 "$work/run"
cat > "$work/devices.ini" <<END
[device till1]
address = 127.61.4.1
mac = 00:80:92:61:04:01
model = QL-N150
location = Installed copy check
END

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
work=$1 source=$2 build=$3 version=$4 window_program=$5
mount -t tmpfs -o ro,size=4k kestrone-hidden "$source"
[ -d "$build" ] && mount -t tmpfs -o ro,size=4k kestrone-hidden "$build"
ip link set lo up
bin=$work/moved/usr/bin
run() { env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
            KESTRONE_SYSFS_ROOT="$work/sys" KESTRONE_DEV_ROOT="$work/dev" "$@"; }
# The same for a program started in the background: the shell of `start ... &` becomes the
# program, so $! is the program's own pid and killing it stops the program.
start() { exec env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
            XDG_RUNTIME_DIR="$work/run" KESTRONE_SYSFS_ROOT="$work/sys" KESTRONE_DEV_ROOT="$work/dev" "$@"; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd /

[ "$(run "$bin/kestrone" --version)" = "kestrone $version" ] || fail "kestrone --version: $(run "$bin/kestrone" --version 2>&1)"
[ "$(run "$bin/nvcp-sim" --version)" = "nvcp-sim $version" ] || fail "nvcp-sim --version"

coproc SIM { exec env -i "$bin/nvcp-sim" --config "$work/devices.ini"; }
sim_pid=$SIM_PID
if read -r -t 10 ready <&"${SIM[0]}" && [ "$ready" = ready ]; then
  output=$(run "$bin/kestrone" info 127.61.4.1 --timeout 2 --retry 1 2>&1) || fail "kestrone info failed: $output"
  for shown in QL-N150 00:80:92:61:04:01 "Installed copy check"; do
    grep -qF "$shown" <<<"$output" || fail "kestrone info does not show $shown: $output"
  done
  # discover needs the English string file of the installed Resources folder; the lone
  # loopback of this namespace has no broadcast, so the search finds nothing and ends.
  output=$(run "$bin/kestrone" discover --wait 1 --timeout 1 2>&1) || true
  grep -q "String.ini" <<<"$output" && fail "kestrone discover lacks its string file: $output"
else
  fail "the installed nvcp-sim did not get ready"
fi
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null || true

if [ "$window_program" = yes ]; then
  [ "$(run "$bin/KestroneCfg" --version)" = "KestroneCfg $version" ] || fail "KestroneCfg --version"
  # Past its installation check the window program takes its single-instance lock; with
  # a file missing it would stop at the installation message instead.
  start QT_QPA_PLATFORM=offscreen "$bin/KestroneCfg" > "$work/window.log" 2>&1 &
  window_pid=$!
  for _ in $(seq 100); do
    [ -e "$work/run/KestroneCfg.lock" ] && ! flock -n "$work/run/KestroneCfg.lock" true && break
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -e "$work/run/KestroneCfg.lock" ] && ! flock -n "$work/run/KestroneCfg.lock" true; then
    echo "KestroneCfg passed its installation check"
  else
    fail "KestroneCfg did not get past its installation check: $(cat "$work/window.log")"
  fi
  kill "$window_pid" 2>/dev/null || true
  wait "$window_pid" 2>/dev/null || true
fi
exit $((failures > 0))
INSIDE
unshare --mount --net --propagation private bash "$work/inside.sh" "$work" "$source" "$build" "$version" "$window_program" ||
  failures=$((failures + 1))

if [ "$failures" -ne 0 ]; then
  echo "$failures problems with the installed tree"
  exit 1
fi
echo "installed tree: complete, and its programs run from another folder without the source tree"
