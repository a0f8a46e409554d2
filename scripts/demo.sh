#!/usr/bin/env bash
# The main job: builds corvane-mcp and runs live MCP sessions against it through the official
# MCP client, printing every request and response: first on a real X11 desktop and a real
# Wayland compositor that need no display of this machine's (a private Xvfb with openbox and an
# xterm; a private headless sway with foot), then on the simulated desktop, ending with the
# mirrored phone's aiming loop. Every capture is saved in demo-shots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh >/dev/null

echo "== A real X11 desktop"
CORVANE_DEMO_BUILT=1 bash scripts/demo-x11.sh

echo
echo "== A real Wayland compositor"
CORVANE_DEMO_BUILT=1 bash scripts/demo-wayland.sh

# The built-in demo desktop of the simulated backend: a mirrored phone, its settings window and
# a text editor. Nothing on this machine's screen is touched.
echo
echo "== The simulated desktop with a mirrored phone"
CORVANE_MCP_PLATFORM=sim node scripts/demo.mjs build/corvane-mcp
