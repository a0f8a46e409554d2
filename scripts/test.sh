#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test: unit, process-level and the conformance run of the official MCP client; then the
# Debian packages (tests/package/) and a minute of each fuzz target (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# A Mac runs what only a Mac can answer (docs/macos.md).
if [[ "$(uname -s)" == Darwin ]]; then
  exec bash scripts/test-macos.sh "$@"
fi
bash scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCORVANE_SANITIZE=ON -DCORVANE_WERROR=ON >/dev/null
ninja -C build-test
ctest --test-dir build-test --output-on-failure "$@"
# The Debian packages, built in their own Release folder, unpacked and run.
bash tests/package/check-packages.sh
bash scripts/fuzz.sh 60
