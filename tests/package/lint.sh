#!/usr/bin/env bash
# Lints the Linux install's hand-written files: the desktop entry (desktop-file-validate, whose
# hints count too) and the manual page (groff in its strictest warning mode). Any output fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
status=0

check() {
  local what=$1
  shift
  local out
  if ! out=$("$@" 2>&1) || [[ -n $out ]]; then
    printf 'FAIL: %s\n%s\n' "$what" "$out" >&2
    status=1
  else
    printf 'ok: %s\n' "$what"
  fi
}

check "desktop entry passes desktop-file-validate" \
  desktop-file-validate packaging/linux/corvane-mcp-setup.desktop
check "manual page passes groff -ww -man -z" \
  groff -ww -man -z packaging/linux/corvane-mcp.1
check "bash completion parses" bash -n packaging/linux/corvane-mcp.bash-completion
exit $status
