#!/usr/bin/env bash
# The main job: builds corvane-mcp and runs a live MCP session against it through the official
# MCP client, printing every request and response.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh >/dev/null
node scripts/demo.mjs build/corvane-mcp
