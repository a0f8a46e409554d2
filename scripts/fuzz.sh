#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for the given number of seconds (default 60). Fails when a target
# finds a crash, a leak, a time-out or runs out of memory, and prints the reproducer's path.
# Usage: scripts/fuzz.sh [seconds]     fuzz/README.md tells more.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCORVANE_WERROR=ON >/dev/null
ninja -C build-fuzz -j "$(nproc)" fuzzers corvane-mcp

# The server line's dictionary: the JSON and JSON-RPC tokens written down, then every tool's name
# and argument names as the server itself lists them, so a new tool needs no line here.
printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"tools/list"}' |
  CORVANE_MCP_PLATFORM=sim build-fuzz/corvane-mcp 2>/dev/null |
  node -e '
    let text = "";
    process.stdin.on("data", (part) => (text += part)).on("end", () => {
      for (const tool of JSON.parse(text).result.tools) {
        for (const word of [tool.name, ...Object.keys(tool.inputSchema.properties ?? {})]) {
          console.log(JSON.stringify(JSON.stringify(word)));
        }
      }
    });' | sort -u | cat fuzz/server_line.dict - >build-fuzz/server_line.dict

# target:longest input:dictionary. A server line, a configuration or scenario file must be long
# enough for deep nesting and long texts; key names are short.
targets=(server_line:65536:server_line json_client:65536:json codex_client:16384:
         keys:256: scenario_file:65536:json)
# A script of a hostile X client's moves: short, each step costs the X server a round trip.
[[ -x build-fuzz/fuzz_x11_hostile_client ]] && targets+=(x11_hostile_client:2048:)

# The targets' scratch homes and files, on a memory file system when there is one.
scratch_parent=/tmp
[[ -d /dev/shm ]] && scratch_parent=/dev/shm
CORVANE_FUZZ_SCRATCH=$(mktemp -d "$scratch_parent/corvane-fuzz.XXXXXX")
export CORVANE_FUZZ_SCRATCH
trap 'rm -rf "$CORVANE_FUZZ_SCRATCH"' EXIT

failed=()
for entry in "${targets[@]}"; do
  IFS=: read -r name max_len dict_name <<<"$entry"
  work=build-fuzz/corpus/$name  # what libFuzzer adds; the checked-in seeds stay as they are
  found=fuzz/found/$name
  mkdir -p "$work" "$found"
  dict=()
  [[ -n $dict_name ]] && dict=(-dict="fuzz/$dict_name.dict")
  [[ -f build-fuzz/$dict_name.dict ]] && dict=(-dict="build-fuzz/$dict_name.dict")
  marker=$(mktemp)  # reproducers of earlier runs are not this run's
  echo "== fuzz_$name for ${seconds}s"
  # Standard output and error of the code under test are closed (the server logs every call);
  # libFuzzer and the sanitizers still report on their own copy of standard error.
  if ! build-fuzz/fuzz_"$name" "$work" "fuzz/corpus/$name" "${dict[@]}" \
      -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$found/" \
      2>build-fuzz/fuzz_"$name".log; then
    tail -n 60 build-fuzz/fuzz_"$name".log
    find "$found" -type f -newer "$marker" | while read -r reproducer; do
      echo "reproducer: $reproducer (run again: build-fuzz/fuzz_$name $reproducer)"
    done
    failed+=("$name")
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' build-fuzz/fuzz_"$name".log || true
  fi
  rm -f "$marker"
done

if ((${#failed[@]})); then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no findings"
