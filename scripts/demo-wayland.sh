#!/usr/bin/env bash
# The main job on Wayland: builds corvane-mcp, starts a private headless sway with a foot
# terminal, and runs a live MCP session against that real compositor through the official MCP
# client: list, select, type, press, click, scroll and capture, with the captured PNG saved in
# demo-shots/. sway will not run as root, so it and foot run as an unprivileged user of the
# demo's own (made when missing), in a runtime folder of their own; the server connects to
# their socket. Stops everything it started and removes its folders.
set -euo pipefail
cd "$(dirname "$0")/.."
# scripts/demo.sh has done both already.
if [[ -z ${CORVANE_DEMO_BUILT:-} ]]; then
  bash scripts/install-deps.sh
  bash scripts/build.sh >/dev/null
fi

user=$(id -un)
as_user=()
if ((EUID == 0)); then
  user=corvane-demo
  id -u "$user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
fi
runtime=$(mktemp -d /tmp/corvane-demo-run.XXXXXX)
home=$(mktemp -d /tmp/corvane-demo-home.XXXXXX)
chown "$user": "$runtime" "$home"
chmod 700 "$runtime"

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runtime" "$home"
}
trap cleanup EXIT

cat >"$home/sway.config" <<'CONFIG'
output HEADLESS-1 resolution 1280x800
default_border none
default_floating_border none
xwayland disable
CONFIG
chown "$user": "$home/sway.config"
session=(env -i "XDG_RUNTIME_DIR=$runtime" "HOME=$home" PATH=/usr/bin:/bin LANG=C.UTF-8)
(cd / && exec "${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman \
   WLR_LIBINPUT_NO_DEVICES=1 sway -c "$home/sway.config" >"$home/sway.log" 2>&1) &
pids+=($!)
for _ in $(seq 100); do compgen -G "$runtime/sway-ipc.*.sock" >/dev/null && break; sleep 0.1; done
swaysock=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n1) ||
  { echo "sway did not start:" >&2; tail "$home/sway.log" >&2; exit 1; }
# foot runs cat rather than a shell: typed lines are shown back, never run as commands.
(cd / && exec "${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1 \
   foot --title "corvane demo" cat >/dev/null 2>&1) &
pids+=($!)
for _ in $(seq 100); do
  "${as_user[@]}" env SWAYSOCK="$swaysock" swaymsg -t get_tree 2>/dev/null | grep -q '"corvane demo"' && break
  sleep 0.1
done

echo "Wayland desktop on WAYLAND_DISPLAY=wayland-1: headless sway and foot"
unset DISPLAY
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-1 SWAYSOCK=$swaysock CORVANE_MCP_PLATFORM=wayland \
  node scripts/demo-wayland.mjs build/corvane-mcp
