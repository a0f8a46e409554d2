#!/usr/bin/env bash
# Builds build/corvane-mcp (release with debug info). Usage: scripts/build.sh [extra cmake args]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCORVANE_TESTS=OFF "$@" >/dev/null
ninja -C build corvane-mcp
