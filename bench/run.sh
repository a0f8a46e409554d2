#!/usr/bin/env bash
# Builds the benchmarks against a release build and prints the figures, ours beside the
# official TypeScript SDK's minimal stdio server, with the ratios. Never fails on a time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=ON >/dev/null
ninja -C build-bench --quiet corvane-mcp process_bench json_bench type_bench capture_bench sim_render_bench pointer_bench

runs=${RUNS:-41}
pings=${PINGS:-20000}
ours=$(build-bench/bench/process_bench "$runs" "$pings" -- build-bench/corvane-mcp 2>/dev/null)
peer=$(build-bench/bench/process_bench "$runs" "$pings" -- "$(command -v node)" bench/peers/sdk-server.mjs 2>/dev/null)

field() { sed -E "s/.*$2=([0-9.]+).*/\1/" <<<"$1"; }
echo "date: $(date -u +%Y-%m-%d)  runs: $runs  pings: $pings"
echo "corvane-mcp: $ours"
echo "sdk peer:    $peer"
awk -v a="$(field "$ours" cold_start_ms)" -v b="$(field "$peer" cold_start_ms)" \
    -v c="$(field "$ours" ping_rps)" -v d="$(field "$peer" ping_rps)" \
    'BEGIN { printf "cold start: %.1fx faster; ping throughput: %.1fx\n", b / a, c / d }'
build-bench/bench/json_bench --benchmark_min_time=0.2 2>/dev/null | grep -E '^(read|write|handle)'
echo "type_text, 2000 characters, per_key_delay_ms 0: $(build-bench/bench/type_bench "${TYPE_CALLS:-41}" -- build-bench/corvane-mcp 2>/dev/null)"
build-bench/bench/capture_bench --benchmark_min_time=0.2 2>/dev/null | grep -E '^(capture|encode|decode|base64)'
echo "PNG deflate of this build: see the encodeRgb labels (ISA-L when found at build time, else zlib)"
build-bench/bench/sim_render_bench --benchmark_min_time=0.2 2>/dev/null | grep -E '^render'
build-bench/bench/pointer_bench --benchmark_min_time=0.5 2>/dev/null | grep -E '^nudge'
# The X11 capture, where this build has the backend (Xvfb, and the screenshot commands that are
# installed, beside it).
if ninja -C build-bench --quiet x11_capture_bench x11_capture_call_bench x11_type_bench x11_list_bench 2>/dev/null; then
  build-bench/bench/x11_capture_bench "${X11_RUNS:-21}"
  build-bench/bench/x11_capture_call_bench "${X11_CAPTURE_CALLS:-15}" -- build-bench/corvane-mcp
  build-bench/bench/x11_type_bench "${X11_TYPE_CALLS:-21}" -- build-bench/corvane-mcp
  build-bench/bench/x11_list_bench "${X11_APPS:-150}" "${X11_LIST_CALLS:-9}" -- build-bench/corvane-mcp
fi
# The Wayland backend on a private headless sway, beside wtype and grim.
if ninja -C build-bench --quiet wayland_bench 2>/dev/null; then
  build-bench/bench/wayland_bench "${WAYLAND_CALLS:-15}" -- build-bench/corvane-mcp
fi
