#!/usr/bin/env bash
# Compiles the macOS backend on Linux for both Apple targets, against the stand-in declarations
# in tests/macos/standins/: every file of src/platform/macos/ and src/os/macos/, the Mac-only
# tests and their support, and every other source with a branch of its own for Apple systems (directly or
# through a header). Syntax only: nothing is linked or run. On a Mac the real build does this
# job with the real headers. The setup window's Qt files and their tests are left to the Mac build.
set -euo pipefail
cd "$(dirname "$0")/.."

files=()
mapfile -t files < <(find src/platform/macos src/os/macos -name '*.cpp' 2>/dev/null | sort)
shopt -s nullglob
files+=(tests/support/Mac*.cpp tests/process/Mac*.cpp packaging/macos/*.cpp)
# Sources that say __APPLE__ or CORVANE_HAS_MACOS, or include a header that does.
apple='__APPLE__|CORVANE_HAS_MACOS'
sources() { find src tests -name "$1" -not -path 'src/platform/macos/*' -not -path 'src/setup/qt/*' \
                 -not -path 'tests/macos/*' -not -path 'tests/window/*' -not -path 'src/platform/x11/*' \
                 -not -path 'src/os/macos/*' -not -path 'src/os/linux/*'; }
mapfile -t headers < <(sources '*.hpp' | xargs grep -lE "$apple" | xargs -n1 basename)
pattern=$apple
for header in "${headers[@]}"; do pattern+="|#include \".*$header\""; done
mapfile -t -O "${#files[@]}" files < <(sources '*.cpp' | xargs grep -lE "$pattern" | sort)
if ((${#files[@]} == 0)); then
  echo "check-macos: no macOS sources to check"
  exit 0
fi

# The version header CMake writes from project(), written here the same way.
generated=$(mktemp -d)
mkdir -p "$generated/base"
version=$(sed -n 's/^project(CorvaneMCP VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
sed "s/@PROJECT_VERSION@/$version/" src/base/Version.hpp.in >"$generated/base/Version.hpp"

# CLANGXX: the compiler CMake found, when ctest runs this.
cxx=${CLANGXX:-$(command -v clang++ || command -v clang++-14 || true)}
if [[ -z $cxx ]]; then
  echo "check-macos: clang++ not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# The host's libstdc++ and glibc headers stand in for the Mac's C++ and POSIX headers.
gcc_version=$(g++ -dumpversion)
[[ -d /usr/include/c++/$gcc_version ]] || gcc_version=${gcc_version%%.*}
multiarch=$(g++ -dumpmachine)

flags=(
  -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
  # clang's Apple targets default to libc++, which is not installed: use the host's libstdc++.
  -nostdinc++
  # clang predefines __nonnull as a nullability keyword on Apple targets; glibc then leaves its
  # own __nonnull(params) attribute macro undefined and its declarations do not parse.
  -U__nonnull
  # What g++ defines on Linux; libstdc++'s headers expect glibc's GNU declarations.
  -D_GNU_SOURCE
  -I src -I "$generated" -I tests/support -DCORVANE_HAS_MACOS=1
  # What the test build defines for the Mac-only tests.
  -DCORVANE_MAC_CLIENT='"corvane_mac_client"'
)

# Checks every file for one target, stopping at its first failure.
check_target() {
  local target=$1 file
  # The stand-ins first, so that their unistd.h and time.h wrappers win over the host's (they
  # #include_next it), then libstdc++, then glibc.
  local -a dirs=(-isystem tests/macos/standins
                 -isystem "/usr/include/c++/$gcc_version"
                 -isystem "/usr/include/$multiarch/c++/$gcc_version")
  # The host's glibc headers are x86_64 ones; for arm64 they need two small fixes.
  if [[ $target == arm64-* && $multiarch == x86_64-* ]]; then
    dirs+=(-isystem tests/macos/host-libc-arm64)
  fi
  dirs+=(-isystem "/usr/include/$multiarch")
  for file in "${files[@]}"; do
    if ! "$cxx" -target "$target" "${flags[@]}" "${dirs[@]}" "$file"; then
      echo "check-macos: $file does not compile for $target" >&2
      return 1
    fi
  done
}

# The two targets run side by side, each into its own log so that their errors do not interleave.
targets=(x86_64-apple-macos13 arm64-apple-macos13)
logs=$(mktemp -d)
trap 'rm -rf "$logs" "$generated"' EXIT
pids=()
for target in "${targets[@]}"; do
  check_target "$target" >"$logs/$target" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  if ! wait "${pids[$i]}"; then
    cat "$logs/${targets[$i]}" >&2
    failed=1
  fi
done
((failed == 0)) || exit 1
echo "checked ${#files[@]} files for ${#targets[@]} Apple targets"
