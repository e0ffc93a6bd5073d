#!/usr/bin/env bash
# The README's commands work as root with or without sudo: scripts/lib/as-root.sh lets a
# root run go on, starts a user's run again through sudo with the same arguments, and lets
# a user's run go on when there is no sudo. `id` and `sudo` are stand-ins on PATH.
set -euo pipefail
snippet=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/user" "$work/root"
printf '#!/bin/sh\necho 1000\n' > "$work/user/id"
printf '#!/bin/sh\necho 0\n' > "$work/root/id"
printf '#!/bin/sh\necho "sudo $*" > "%s/sudo-called"\n' "$work" > "$work/user/sudo"
cp "$work/user/sudo" "$work/root/sudo"
chmod +x "$work"/*/id "$work"/*/sudo
printf 'set -eu\nsource %q\necho "went on with $*"\n' "$snippet" > "$work/script.sh"
mkdir "$work/user-without-sudo" && cp "$work/user/id" "$work/user-without-sudo/"

fail() { echo "as-root: $*" >&2; exit 1; }
bash=$(command -v bash)

out=$(PATH="$work/root" "$bash" "$work/script.sh" a 'b c')
[ "$out" = "went on with a b c" ] || fail "root run did not go on: $out"
[ ! -e "$work/sudo-called" ] || fail "root run went through sudo"

out=$(PATH="$work/user" "$bash" "$work/script.sh" a 'b c')
[ -z "$out" ] || fail "user run went on instead of starting again through sudo: $out"
[ "$(cat "$work/sudo-called")" = "sudo -- bash $work/script.sh a b c" ] ||
  fail "sudo was called as: $(cat "$work/sudo-called")"
rm "$work/sudo-called"

out=$(PATH="$work/user-without-sudo" "$bash" "$work/script.sh" a)
[ "$out" = "went on with a" ] || fail "user run without sudo did not go on: $out"
echo "as-root: root, user with sudo and user without sudo behave as documented"
