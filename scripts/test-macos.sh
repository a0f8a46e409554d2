#!/usr/bin/env bash
# The tests on a Mac (scripts/test.sh runs this there): the macOS backend's own tests, the
# platform contract suite against it, a process-level session against TextEdit, and the
# official MCP client's conformance run. docs/macos.md says which grants the terminal needs.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for tool in cmake ninja pkg-config node npm; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for module in libutf8proc spng tomlplusplus; do
  pkg-config --exists "$module" 2>/dev/null || missing+=("$module (pkg-config)")
done
if ((${#missing[@]})); then
  echo "test-macos: missing: ${missing[*]}" >&2
  echo "test-macos: install the Xcode command-line tools and, with Homebrew: cmake ninja" \
       "pkg-config nlohmann-json utf8proc libspng tomlplusplus googletest qt node isa-l;" \
       "and the stb headers with a stb pkg-config entry (docs/macos.md)" >&2
  exit 1
fi

npm ci --no-audit --no-fund
cmake -S . -B build-mac -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WERROR=ON \
      -DCMAKE_PREFIX_PATH="$(brew --prefix 2>/dev/null || echo /usr/local)"
ninja -C build-mac

export CORVANE_MCP_BIN="$PWD/build-mac/corvane-mcp"
build-mac/tests/unit_tests --gtest_filter='Mac*:*PlatformContract*'
build-mac/tests/process_tests --gtest_filter='MacTextEditSession*'
node tests/conformance/run.mjs "$CORVANE_MCP_BIN"
