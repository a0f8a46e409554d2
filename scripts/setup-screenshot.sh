#!/usr/bin/env bash
# Writes docs/setup-window.png (the setup window on the simulated desktop, as on a Mac) and
# docs/setup-window-linux.png (as on an X11 desktop, run from the build folder), drawn on Qt's
# offscreen platform (no display needed). Usage: scripts/setup-screenshot.sh [scale]
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-1}
cmake -S . -B build-dev -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WERROR=ON >/dev/null
ninja -C build-dev -j2 --quiet setup_screenshot
draw() {
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale build-dev/setup_screenshot "$@" \
    2> >(grep -v 'This plugin does not support' >&2)
  echo "wrote $1"
}
draw docs/setup-window.png
draw docs/setup-window-linux.png x11
