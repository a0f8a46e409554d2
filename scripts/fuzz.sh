#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for the given number of seconds (default 60), as many at once as
# there are cores. Fails when a target finds a crash, a leak, a time-out or runs out of memory,
# and prints the reproducer's path.
# Usage: scripts/fuzz.sh [seconds] [build folder]     fuzz/README.md tells more.
# A build folder given is one the caller configured with clang and -DCORVANE_FUZZ=ON (the test
# build is one); its targets are brought up to date there instead of in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-}

if [[ -z $build ]]; then
  build=build-fuzz
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCORVANE_WERROR=ON >/dev/null
fi
ninja -C "$build" -j "$(nproc)" fuzzers corvane-mcp

# The server line's dictionary: the JSON and JSON-RPC tokens written down, then every tool's name
# and argument names as the server itself lists them, so a new tool needs no line here.
printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"tools/list"}' |
  CORVANE_MCP_PLATFORM=sim $build/corvane-mcp 2>/dev/null |
  node -e '
    let text = "";
    process.stdin.on("data", (part) => (text += part)).on("end", () => {
      for (const tool of JSON.parse(text).result.tools) {
        for (const word of [tool.name, ...Object.keys(tool.inputSchema.properties ?? {})]) {
          console.log(JSON.stringify(JSON.stringify(word)));
        }
      }
    });' | sort -u | cat fuzz/server_line.dict - >$build/server_line.dict

# target:longest input:dictionary. A server line, a configuration or scenario file must be long
# enough for deep nesting and long texts; key names are short.
targets=(server_line:65536:server_line json_client:65536:json codex_client:16384:
         keys:256: scenario_file:65536:json)
# A script of a hostile X client's moves: short, each step costs the X server a round trip.
[[ -x $build/fuzz_x11_hostile_client ]] && targets+=(x11_hostile_client:2048:)
# A hostile compositor's script: as short, each step a round trip or an IPC read.
[[ -x $build/fuzz_wayland_hostile_compositor ]] && targets+=(wayland_hostile_compositor:2048:)

# The targets' scratch homes and files, on a memory file system when there is one.
scratch_parent=/tmp
[[ -d /dev/shm ]] && scratch_parent=/dev/shm
CORVANE_FUZZ_SCRATCH=$(mktemp -d "$scratch_parent/corvane-fuzz.XXXXXX")
export CORVANE_FUZZ_SCRATCH
trap 'rm -rf "$CORVANE_FUZZ_SCRATCH"' EXIT

# One target's run. What it prints goes to its report, shown once every run has ended; a
# failure leaves its .failed file.
fuzz_one() {
  local name=$1 max_len=$2 dict_name=$3
  local work=$build/corpus/$name  # what libFuzzer adds; the checked-in seeds stay as they are
  local found=fuzz/found/$name
  local log=$build/fuzz_$name.log
  mkdir -p "$work" "$found"
  rm -f "$build/fuzz_$name.failed"
  local dict=()
  [[ -n $dict_name ]] && dict=(-dict="fuzz/$dict_name.dict")
  [[ -f $build/$dict_name.dict ]] && dict=(-dict="$build/$dict_name.dict")
  local marker
  marker=$(mktemp)  # reproducers of earlier runs are not this run's
  echo "== fuzz_$name for ${seconds}s"
  # Standard output and error of the code under test are closed (the server logs every call);
  # libFuzzer and the sanitizers still report on their own copy of standard error.
  if ! "$build/fuzz_$name" "$work" "fuzz/corpus/$name" "${dict[@]}" \
      -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$found/" 2>"$log"; then
    tail -n 60 "$log"
    find "$found" -type f -newer "$marker" | while read -r reproducer; do
      echo "reproducer: $reproducer (run again: $build/fuzz_$name $reproducer)"
    done
    touch "$build/fuzz_$name.failed"
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  fi
  rm -f "$marker"
}

# Each target runs on one core: as many at once as there are cores.
running=0
for entry in "${targets[@]}"; do
  IFS=: read -r name max_len dict_name <<<"$entry"
  fuzz_one "$name" "$max_len" "$dict_name" >"$build/fuzz_$name.report" &
  running=$((running + 1))
  if ((running >= $(nproc))); then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=()
for entry in "${targets[@]}"; do
  name=${entry%%:*}
  cat "$build/fuzz_$name.report"
  [[ -f $build/fuzz_$name.failed ]] && failed+=("$name")
done

if ((${#failed[@]})); then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no findings"
