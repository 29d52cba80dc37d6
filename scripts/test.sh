#!/usr/bin/env bash
# Usage: scripts/test.sh [ctest arguments...]
# Installs what is missing, builds everything into build/ and runs all tests
# under Wine on a private Xvfb display.  Exits with CTest's status.
set -euo pipefail

source "$(dirname "$0")/wine-env.sh"
qw_build
export WINEPREFIX="$build/wineprefix"
export TZ=UTC

xvfb_pid=""
wineserver_pid=""
cleanup() {
  if [ -n "$wineserver_pid" ]; then
    wineserver -k >/dev/null 2>&1 || true
    kill "$wineserver_pid" 2>/dev/null || true
    wait "$wineserver_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the fifo.
displayfifo="$(mktemp -u)"
mkfifo "$displayfifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 display <"$displayfifo" || true
rm -f "$displayfifo"
if [ -z "${display:-}" ]; then
  echo "test.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"

qw_ensure_prefix
# A persistent server for the run makes each process start cheap.
wineserver -p -f &
wineserver_pid=$!
# Start Wine's own services now, detached from CTest's output pipes, so that
# no test waits for them to end.
wine wineboot >/dev/null 2>&1 </dev/null || true
# A crashing test must end with an error code, not wait in Wine's crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
  >/dev/null 2>&1 </dev/null || true
# Xvfb runs no window manager: Wine would wait for one for two seconds each
# time a top-level window is hidden.  Wine then manages the windows itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
  >/dev/null 2>&1 </dev/null || true

status=0
# Wine takes the Windows locale (German, ANSI code page 1252, OEM 850) from
# LANG; env sets it without asking the C library for the locale.
(cd "$build" && env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 \
  ctest --output-on-failure -j"$(nproc)" "$@") || status=$?
exit $status
