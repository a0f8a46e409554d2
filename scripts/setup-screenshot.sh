#!/usr/bin/env bash
# Writes docs/setup-window.png (the setup window on the simulated desktop, as on a Mac) and
# docs/setup-window-linux.png (as on an X11 desktop after installing the packages), drawn on Qt's
# offscreen platform (no display needed). Usage: scripts/setup-screenshot.sh [scale]
#
# The Linux picture shows what a user sees after installing: the packages are built and unpacked
# into a scratch root, laid over /usr in a mount namespace of this script's own (no file of the
# system changes), and the drawing program runs there as /usr/bin/corvane-mcp beside the
# package's setup module. So the banner names the package's path and nothing of this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-1}
cmake -S . -B build-dev -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WERROR=ON >/dev/null
ninja -C build-dev -j2 --quiet setup_screenshot
draw() {
  local program=$1
  shift
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale "$program" "$@" \
    2> >(grep -v 'This plugin does not support' >&2)
}
draw build-dev/setup_screenshot docs/setup-window.png
echo "wrote docs/setup-window.png"

# The same packages as tests/package/check-packages.sh builds.
package=build-package
cmake -S . -B "$package" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF \
  -DCORVANE_WERROR=ON >/dev/null
ninja -C "$package" --quiet corvane-mcp corvane-setup corvane-mcp-manual-page
rm -rf "$package/packages"
(cd "$package" && cpack -G DEB -B packages >/dev/null)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for deb in "$package"/packages/*.deb; do dpkg-deb -x "$deb" "$scratch/root"; done
# The drawing program takes the installed executable's place.
cp build-dev/setup_screenshot "$scratch/root/usr/bin/corvane-mcp"
out=$PWD/docs/setup-window-linux.png
export -f draw
export scale
unshare --mount --propagation private bash -c '
  set -euo pipefail
  mount -t overlay overlay -o "lowerdir=$1/root/usr:/usr" /usr
  cd /
  draw /usr/bin/corvane-mcp "$2" x11
' _ "$scratch" "$out"
echo "wrote docs/setup-window-linux.png"
