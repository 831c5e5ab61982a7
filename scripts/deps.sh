#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that the given package set needs, when they are missing.
# Usage: scripts/deps.sh run|test|package
set -euo pipefail

build=(g++ cmake make pkg-config qt6-base-dev libxcb1-dev libgl-dev librsvg2-bin
       fonts-ipafont-gothic qt6-translations-l10n)
run=(xvfb openbox)
test=(libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb openbox xdotool wmctrl x11-utils xclip
      faketime imagemagick clang libclang-rt-14-dev python3 locales-all libsm-dev libice-dev acl
      desktop-file-utils appstream dpkg-dev file util-linux git clang-format clang-tidy
      dbus dbus-bin systemd dunst at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-xlib
      lintian devscripts man-db mutter metacity xfwm4 xfce4-settings xfconf trayer python3-dbus dex
      python3-gi kwin-wayland kwin-style-breeze xwayland tint2 xfce4-panel xfce4-clipman
      xfce4-notifyd xfce4-session stress-ng)

case "${1:-}" in
  run) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" "${test[@]}") ;;
  package) wanted=("${build[@]}" dpkg-dev file lintian) ;;
  *) echo "usage: $0 run|test|package" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
