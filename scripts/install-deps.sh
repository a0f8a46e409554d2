#!/usr/bin/env bash
# Installs every build, test and benchmark dependency on a Debian 12 machine (run as root).
# Safe to run again: apt skips what is present, npm ci only runs when the lock file changed.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libtomlplusplus-dev libutf8proc-dev libspng-dev
  libisal-dev libstb-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxtst-dev libxrandr-dev xvfb
  libxext-dev libxres-dev libx11-xcb-dev openbox x11-utils xterm
  x11-xkb-utils xkb-data
  qt6-base-dev
  libwayland-dev wayland-protocols librust-wayland-protocols-dev libxkbcommon-dev
  libxcb1-dev
  scrot maim imagemagick xdotool wmctrl
  clang libclang-rt-14-dev
  dpkg-dev file desktop-file-utils groff-base
  sway foot wev wayland-utils wtype grim xwayland
)
# dpkg-dev and file: cpack's dependency computation (dpkg-shlibdeps); desktop-file-utils and
# groff-base: the package test's lint of the desktop entry and the manual page.
# wayland-protocols and librust-wayland-protocols-dev: the protocol descriptions the Wayland
# backend's code is generated from; libxkbcommon-dev: its keymaps and the shared keysym names.
# x11-xkb-utils (setxkbmap) and xkb-data: the X11 tests' other keyboard layouts.
# sway (with swaymsg), foot, wev and wayland-utils: the Wayland tests' compositor and clients;
# xwayland: sway's X server, for the X11 apps under sway (xterm and xev come with the X11 set).
# scrot, maim, imagemagick (import), xdotool and wmctrl: the X11 benchmarks' comparisons only;
# wtype and grim: the Wayland benchmark's.
# The machine's Node.js ships its own npm; Debian's npm package conflicts with it.
command -v npm >/dev/null || APT_PACKAGES+=(nodejs npm)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages used by the conformance tests and benchmarks, pinned by package-lock.json.
stamp=node_modules/.lock-stamp
if [[ ! -f $stamp ]] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
