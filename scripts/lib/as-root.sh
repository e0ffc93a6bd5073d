# Sourced first by the scripts that install packages or build network namespaces. Run as
# root, the script goes on as it is. Otherwise it starts again through sudo when sudo
# exists, with the same arguments; without sudo it goes on as the user, and whatever needs
# root says so itself (install-deps names the missing packages, root-only tests are skipped).
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then
  exec sudo -- bash "$0" "$@"
fi
