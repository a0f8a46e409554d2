#!/usr/bin/env bash
# The main job: builds corvane-mcp and runs a live MCP session against it through the official
# MCP client, printing every request and response.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh >/dev/null
# The built-in demo desktop of the simulated backend: a mirrored phone, its settings window and
# a text editor. Nothing on this machine's screen is touched.
CORVANE_MCP_PLATFORM=sim node scripts/demo.mjs build/corvane-mcp
