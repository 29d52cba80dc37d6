#!/usr/bin/env bash
# Usage: scripts/own-desktop.sh <wine loader> <program> [arguments...]
# CTest's launcher of every test program (set up by scripts/test.sh): runs
# the program under Wine on a desktop of its own, that is a private Xvfb
# display, a copy of the suite's prepared Wine prefix ($WINEPREFIX) and a
# wineserver for that copy.  The keyboard focus, the foreground window, the
# clipboard and the registry belong to one display and one server, so test
# programs that take them run side by side without disturbing each other.
# The copy (with the temporary files the program left) is removed at the
# end; the exit code is the program's.
set -uo pipefail

source "$(dirname "$0")/wine-env.sh"

if [ -z "${WINEPREFIX:-}" ] || [ -z "${WINESERVER:-}" ] || [ ! -f "${WINEPREFIX:-}/system.reg" ]; then
  echo "own-desktop.sh: no prepared Wine prefix; run the tests through scripts/test.sh" >&2
  exit 1
fi
loader="$1"
shift
template="$WINEPREFIX"
# Beside the prepared prefix, so that the copy can link its files (a link
# cannot cross file systems, and the temporary folder may be another one).
work="$(mktemp -d "$(dirname "$template")/qw-desktop.XXXXXX")"
xvfb_pid=""
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

qw_start_xvfb || exit 1
# A copy of the prepared prefix: its settings, services and printer list
# are ready, so the program starts as fast as in the suite's prefix.  The
# prefix holds over a gigabyte of Wine's program files, which nothing
# writes: the copy links them and copies every other file (the registry,
# the ini files, the user's folders), which Wine and the tests may rewrite
# in place.
copy_prefix() {
  cp -al "$template" "$work/prefix" &&
    (cd "$template" &&
      find . -type f ! -iregex '.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|ax\|tlb\|nls\|ttf\|ttc\|fon\)' -print0 |
      xargs -0 -r cp -a --parents --remove-destination -t "$work/prefix")
}
if ! copy_prefix; then
  echo "own-desktop.sh: could not copy the Wine prefix $template" >&2
  exit 1
fi
export WINEPREFIX="$work/prefix"
# A persistent server for the copy makes each process start cheap.
"$WINESERVER" -p -f &
server_pid=$!

"$loader" "$@" </dev/null
