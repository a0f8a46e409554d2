#!/usr/bin/env bash
# Builds the Debian packages in build-package/ (Release, no tests) and checks them: each holds
# exactly its files, the dependencies are computed from the binaries with Qt in the setup
# window's only, and the unpacked executable runs (--version, --help, --doctor on a private Xvfb
# this script starts and stops) and finds and loads its unpacked module (--setup).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-package

step() { printf '\n== %s\n' "$*"; }
ok() { printf 'ok: %s\n' "$*"; }
fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

step "lint the hand-written files"
bash tests/package/lint.sh

step "build and package in $build/"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF \
  -DCORVANE_WERROR=ON >/dev/null
ninja -C "$build" corvane-mcp corvane-setup corvane-mcp-manual-page
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB -B packages >/dev/null)

version=$("$build/corvane-mcp" --version)
arch=$(dpkg --print-architecture)
server_deb=$build/packages/corvane-mcp_${version}_${arch}.deb
setup_deb=$build/packages/corvane-mcp-setup_${version}_${arch}.deb
for deb in "$server_deb" "$setup_deb"; do
  [[ -f $deb ]] || fail "no $deb; cpack made: $(ls "$build/packages")"
done
ok "packages named <name>_${version}_${arch}.deb"

step "contents"
# The regular files and links a package holds, without its folders.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sort; }
expect_files() {
  local deb=$1
  shift
  local want got
  want=$(printf '%s\n' "$@" | sort)
  got=$(files_of "$deb")
  if [[ $got != "$want" ]]; then
    diff <(echo "$want") <(echo "$got") >&2 || true
    fail "$(basename "$deb") does not hold exactly the expected files (- expected, + found)"
  fi
  ok "$(basename "$deb") holds exactly: $(echo "$want" | tr '\n' ' ')"
}
expect_files "$server_deb" ./usr/bin/corvane-mcp ./usr/share/man/man1/corvane-mcp.1.gz \
  ./usr/share/bash-completion/completions/corvane-mcp
expect_files "$setup_deb" ./usr/lib/corvane-mcp/corvane-setup.so \
  ./usr/share/applications/corvane-mcp-setup.desktop \
  ./usr/share/icons/hicolor/scalable/apps/corvane-mcp.svg

step "control fields"
field() { dpkg-deb -f "$1" "$2"; }
for deb in "$server_deb" "$setup_deb"; do
  name=$(basename "$deb")
  for f in Package Version Architecture Maintainer Section Description Depends; do
    [[ -n $(field "$deb" "$f") ]] || fail "$name has no $f field"
  done
  [[ $(field "$deb" Version) == "$version" ]] || fail "$name's Version is not $version"
  [[ $(field "$deb" Architecture) == "$arch" ]] || fail "$name's Architecture is not $arch"
  [[ $(field "$deb" Depends) == *libc6* ]] || fail "$name's Depends were not computed: $(field "$deb" Depends)"
  ok "$name: $(field "$deb" Package) $(field "$deb" Version), Section $(field "$deb" Section)"
  echo "    Depends: $(field "$deb" Depends)"
done
[[ $(field "$server_deb" Package) == corvane-mcp ]] || fail "the server's package is not named corvane-mcp"
[[ $(field "$setup_deb" Package) == corvane-mcp-setup ]] || fail "the setup package is not named corvane-mcp-setup"
[[ $(field "$server_deb" Depends) != *qt* ]] || fail "corvane-mcp depends on Qt"
[[ $(field "$setup_deb" Depends) == *libqt6widgets* ]] || fail "corvane-mcp-setup does not depend on Qt Widgets"
[[ $(field "$setup_deb" Depends) == *"corvane-mcp (= $version)"* ]] ||
  fail "corvane-mcp-setup does not depend on corvane-mcp (= $version)"
ok "Qt is a dependency of corvane-mcp-setup only, which needs corvane-mcp (= $version)"

step "unpack into a scratch folder"
scratch=$(mktemp -d)
xvfb_pid=
setup_pid=
cleanup() {
  # Only what this script started; a killed process's status must not end the cleanup early.
  local pid
  for pid in $setup_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
root=$scratch/root
mkdir -p "$root" "$scratch/home"
dpkg-deb -x "$server_deb" "$root"
dpkg-deb -x "$setup_deb" "$root"
bin=$root/usr/bin/corvane-mcp
module=$root/usr/lib/corvane-mcp/corvane-setup.so
ok "unpacked into $root"
dynamic=$(readelf -d "$bin" "$module") || fail "readelf cannot read the packaged binaries"
if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then fail "a packaged binary keeps a build folder's run path"; fi
ok "no run path into the build folder"

# A clean environment: nothing of the caller's settings, a scratch home for the apps' files.
# env replaces itself with the program, so a background run's $! is the program's pid.
mkdir -m 700 "$scratch/runtime"
run=(env -i HOME="$scratch/home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$scratch/runtime")

step "the unpacked corvane-mcp runs"
[[ $("${run[@]}" "$bin" --version) == "$version" ]] || fail "--version does not print $version"
ok "--version prints $version"
help=$("${run[@]}" "$bin" --help) || fail "--help failed"
for option in --setup --doctor --status --install --uninstall --version; do
  [[ $help == *"$option"* ]] || fail "--help does not mention $option"
done
ok "--help lists the options"
# The completion's ids are written out; the program's own list is the one in --help.
help_ids=$(sed -n 's/.*connect an AI app (\(.*\))$/\1/p' <<<"$help" | tr -d ',' | tr ' ' '\n' | sort)
completion_ids=$(sed -n 's/^ *local apps="\(.*\)"$/\1/p' "$root/usr/share/bash-completion/completions/corvane-mcp" |
  tr ' ' '\n' | sort)
[[ -n $help_ids && $help_ids == "$completion_ids" ]] ||
  fail "the completion's app ids ($(echo $completion_ids)) are not --help's ($(echo $help_ids))"
ok "the bash completion offers --help's app ids: $(echo $help_ids)"

step "--doctor on a private Xvfb"
exec {display_fd}>"$scratch/display"
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
# Xvfb writes its display number once it accepts clients; generous bound, not a timing check.
for _ in $(seq 300); do
  [[ $(cat "$scratch/display") == *[0-9]* ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$scratch/xvfb.log")"
  sleep 0.1
done
display=:$(tr -dc 0-9 <"$scratch/display")
[[ $display != : ]] || fail "Xvfb gave no display number"
ok "Xvfb on $display"
doctor_status=0
doctor=$("${run[@]}" DISPLAY="$display" timeout 120 "$bin" --doctor 2>&1) || doctor_status=$?
((doctor_status == 0)) || fail "--doctor ended with $doctor_status: $doctor"
[[ $doctor == *"Visible windows"* ]] || fail "--doctor listed no windows: $doctor"
ok "--doctor reaches the X server and lists its windows"

step "--setup finds and loads the unpacked module"
"${run[@]}" DISPLAY="$display" QT_QPA_PLATFORM=offscreen "$bin" --setup </dev/null >"$scratch/setup.out" \
  2>"$scratch/setup.err" &
setup_pid=$!
# The window is up once the process maps the unpacked module, Qt Widgets and Qt's offscreen
# platform plugin (loaded by the QApplication); it then waits for the user, so it is ended here.
loaded=
for _ in $(seq 600); do
  kill -0 "$setup_pid" 2>/dev/null || break
  maps=$(cat "/proc/$setup_pid/maps" 2>/dev/null || true)
  if [[ $maps == *"$module"* && $maps == *libQt6Widgets* && $maps == *libqoffscreen* ]]; then
    loaded=yes
    break
  fi
  sleep 0.1
done
if [[ -z $loaded ]]; then
  kill -0 "$setup_pid" 2>/dev/null && state="still running without it" || state="ended"
  fail "--setup did not load $module and Qt ($state); its standard error: $(cat "$scratch/setup.err")"
fi
kill "$setup_pid"
wait "$setup_pid" 2>/dev/null || true
setup_pid=
ok "--setup loaded $module and started Qt on the offscreen platform"

printf '\nall package checks passed\n'
