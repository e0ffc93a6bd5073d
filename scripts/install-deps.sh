#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests and the demo need.
# Run as root; does nothing when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config          # build
  libgtest-dev libgmock-dev googletest      # tests
  qt6-base-dev                              # engine, store, windows (Qt 6 Core, Network, Widgets)
  qt6-svg-dev                               # the program's pictures are SVG
  qt6-translations-l10n                     # Qt's own texts (standard buttons) in every language
  qt6-l10n-tools                            # lrelease: the program's corrections of Qt's texts
  fonts-dejavu-core fonts-noto-cjk          # Latin, Cyrillic and CJK texts in the windows
  libx11-dev                                # finding and raising a window by title on X11
  xvfb xauth openbox x11-utils              # window tests on a real X server with a window manager
  weston qt6-wayland                        # window tests on a headless Wayland compositor
  nftables                                  # the host-firewall check's tests
  dbus-daemon                               # a private bus for the firewalld probe's tests
  at-spi2-core python3-pyatspi              # the windows read through AT-SPI, as a screen reader reads them
  iproute2                                  # network namespaces of the test lab
  clang-14 libclang-rt-14-dev               # fuzzing and sanitizer builds
  clang-format-14                           # the layout check of the C++ files (scripts/check-format.sh)
  scdoc man-db librsvg2-bin                 # man pages (built, checked) and the program icon's PNG sizes
  lintian desktop-file-utils appstream      # checks of the Debian package, desktop entry and metainfo
  dpkg-dev file                             # the Debian package: dpkg-shlibdeps, dpkg-buildflags, CPack's ELF check
  weasyprint python3-markdown poppler-utils # the manuals: built from Markdown, checked page by page
  ansible-core yamllint ansible-lint pycodestyle # the Ansible collection: its lab test, ansible-doc, lints
  prometheus-cpp-dev                        # kestrone exporter: Prometheus text format and its HTTP server
  prometheus jq curl systemd                # the exporter's tests: Prometheus, promtool, its API, systemd-analyze
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
