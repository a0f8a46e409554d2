#!/usr/bin/env bash
# Writes docs/setup-window.png: the setup window on the simulated desktop, drawn on Qt's
# offscreen platform (no display needed). Usage: scripts/setup-screenshot.sh [scale] [output]
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-1}
out=${2:-docs/setup-window.png}
cmake -S . -B build-dev -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WERROR=ON >/dev/null
ninja -C build-dev -j2 --quiet setup_screenshot
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale build-dev/tests/setup_screenshot "$out" 2> >(grep -v 'This plugin does not support' >&2)
echo "wrote $out"
