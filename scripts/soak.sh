#!/usr/bin/env bash
# A soak run against the release build (not part of the test command): tens of thousands of
# random valid tool calls on a changing simulated desktop. Arguments: [calls] [seed].
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh >/dev/null
node scripts/soak.mjs build/corvane-mcp "${1:-30000}" "${2:-1}"
