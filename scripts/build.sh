#!/usr/bin/env bash
# Builds build/corvane-mcp (release with debug info) and, where Qt 6 is, the setup window's
# module beside it. Usage: scripts/build.sh [extra cmake args]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCORVANE_TESTS=OFF "$@" >/dev/null
ninja -C build
