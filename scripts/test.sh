#!/usr/bin/env bash
# Installs what is needed, makes one clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer that serves both the tests and the fuzz targets, and runs every test
# (unit, process-level on the simulated and the real desktops, the conformance run of the
# official MCP client, the setup window) side by side; then the Debian packages
# (tests/package/) and a minute of each fuzz target (scripts/fuzz.sh). At its end it prints the
# minutes each phase took. Arguments go to ctest (-R process, say).
set -euo pipefail
cd "$(dirname "$0")/.."
# A Mac runs what only a Mac can answer (docs/macos.md).
if [[ "$(uname -s)" == Darwin ]]; then
  exec bash scripts/test-macos.sh "$@"
fi

phases=()
phase_name=
phase_start=0
# Starts a phase, ending the one before.
phase() {
  end_phase
  phase_name=$1
  phase_start=$SECONDS
  printf '\n==== %s\n' "$phase_name"
}
end_phase() {
  [[ -n $phase_name ]] || return 0
  phases+=("$(awk -v s=$((SECONDS - phase_start)) -v n="$phase_name" 'BEGIN { printf "%6.1f min  %s", s / 60, n }')")
  phase_name=
}
report() {
  local status=$?
  end_phase
  printf '\n==== time per phase%s\n' "$( ((status == 0)) || echo " (the last one failed)")"
  printf '%s\n' "${phases[@]}"
  awk -v s=$SECONDS 'BEGIN { printf "%6.1f min  in all\n", s / 60 }'
}
trap report EXIT

phase "dependencies"
bash scripts/install-deps.sh

phase "build: clang, ASan + UBSan, tests and fuzz targets"
cmake -S . -B build-test -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_SANITIZE=ON \
  -DCORVANE_FUZZ=ON -DCORVANE_WERROR=ON >/dev/null
ninja -C build-test

phase "tests"
# The desktop and process tests mostly wait on other processes: more run at once than there
# are cores.
ctest --test-dir build-test --output-on-failure --parallel "$(($(nproc) * 2))" "$@"
# The cells of the desktop tables that a desktop declared it cannot do, and why.
log=build-test/Testing/Temporary/LastTest.log
if grep -q ' cannot: ' "$log" 2>/dev/null; then
  echo "cells a desktop cannot do (skipped, each with its reason):"
  grep -ho '^[a-z0-9]* cannot: .*' "$log" | sort | uniq -c
fi

phase "packages: Release build, contents, unpacked run"
bash tests/package/check-packages.sh

phase "fuzzing: a minute per target"
bash scripts/fuzz.sh 60 build-test
