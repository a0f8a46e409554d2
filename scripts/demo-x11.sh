#!/usr/bin/env bash
# The main job on X11: builds corvane-mcp, starts a private Xvfb (on a display number it picks
# itself) with the openbox window manager and an xterm, and runs a live MCP session against that
# real desktop through the official MCP client: list, select, type, press, click, scroll and
# capture, with the captured PNG saved in demo-shots/. Stops everything it started.
set -euo pipefail
cd "$(dirname "$0")/.."
# scripts/demo.sh has done both already.
if [[ -z ${CORVANE_DEMO_BUILT:-} ]]; then
  bash scripts/install-deps.sh
  bash scripts/build.sh >/dev/null
fi

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $number_file ]] && break; sleep 0.1; done
display=":$(head -n1 "$number_file")"
rm -f "$number_file"
[[ $display != ":" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=$display
unset WAYLAND_DISPLAY
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
sleep 0.5  # openbox names itself a moment before it manages new windows
# The xterm runs cat rather than a shell: typed lines are shown back, never run as commands.
xterm -T "corvane demo" -geometry 80x24+40+40 -e cat >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '0x' && break; sleep 0.1; done

echo "X11 desktop on DISPLAY=$DISPLAY: openbox and an xterm"
CORVANE_MCP_PLATFORM=x11 node scripts/demo-x11.mjs build/corvane-mcp
