#!/usr/bin/env bash
# Usage: scripts/test.sh [ctest arguments...]
# Installs what is missing, builds both Windows builds (build/win32 and
# build/x64) and runs every test under Wine: the x64 suite always, the Win32
# suite wherever 32-bit programs start.  Each test program runs on a desktop
# of its own (scripts/own-desktop.sh), so CTest runs them side by side
# (QW_TEST_JOBS at once, the number of cores unless set).  Ends with how
# long setup, each build and each suite took, a line per suite naming the
# test programs that passed only at their second try, then a summary line,
# and exits
# non-zero when any suite that ran failed.
set -euo pipefail

source "$(dirname "$0")/wine-env.sh"
source "$(dirname "$0")/print-service.sh"

# The durations of the run's steps, printed at its end.
step_times=()
step_start=0
step_begin() { step_start=$SECONDS; }
step_end() {
  local took=$((SECONDS - step_start))
  step_times+=("$(printf '%-14s %3d:%02d' "$1" $((took / 60)) $((took % 60)))")
}

# The rooms of the editor and of the controls library include only downwards
# (scripts/check-layers.py): read from the sources, so it fails before
# anything is built.
python3 "$root/scripts/check-layers.py" --self-test

step_begin
qw_setup
step_end "setup"
for b in "${qw_builds[@]}"; do
  step_begin
  if [ "$b" = win32 ] && ! qw_can_run_32; then
    # No Win32 test can run here: the build makes what ships (the editor,
    # the scanner library and the libraries they link), so that its compile
    # errors still show, and leaves out the test and benchmark programs.
    qw_build win32 Editor Scan
  else
    qw_build "$b"
  fi
  step_end "build $b"
done
export TZ=UTC

xvfb_pid=""
wineserver_pid=""
stop_wineserver() {
  if [ -n "$wineserver_pid" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    kill "$wineserver_pid" 2>/dev/null || true
    wait "$wineserver_pid" 2>/dev/null || true
    wineserver_pid=""
  fi
}
cleanup() {
  stop_wineserver
  qw_print_stop
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# A display for preparing the prefixes; the tests get displays of their own.
if ! qw_start_xvfb; then
  echo "test.sh: no display" >&2
  exit 1
fi
qw_print_start

# Prepares one build's prefix and runs its CTest suite; each test program
# runs in a copy of that prefix (scripts/own-desktop.sh).
run_suite() {
  local which="$1"; shift
  local dir; dir="$(qw_build_dir "$which")"
  qw_use_wine "$which" "$dir/wineprefix"
  qw_ensure_prefix
  "$WINESERVER" -p -f &
  wineserver_pid=$!
  # Start Wine's own services now, detached from CTest's output pipes, so that
  # no test waits for them to end.
  qw_wine wineboot >/dev/null 2>&1 </dev/null || true
  # A crashing test must end with an error code, not wait in Wine's crash dialog.
  qw_wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1 </dev/null || true
  # Xvfb runs no window manager: Wine would wait for one for two seconds each
  # time a top-level window is hidden.  Wine then manages the windows itself.
  qw_wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    >/dev/null 2>&1 </dev/null || true
  # The server writes the registry out as it ends: the copies start from a
  # complete prefix.
  stop_wineserver
  local status=0
  echo "== $which suite"
  # A test program that fails is run once more: the failed try stays in the
  # output with its tests' messages, and a program that fails twice fails the
  # suite.  Now and then (rarely, in the end-to-end tests, on a busy machine)
  # a program started under Wine has been seen not to start or not to show
  # its window, which says nothing about the program under test.
  # Wine takes the Windows locale (German, ANSI code page 1252, OEM 850) from
  # LANG; env sets it without asking the C library for the locale.
  step_begin
  local output="$dir/Testing/ctest-output.log"
  mkdir -p "$dir/Testing"
  (cd "$dir" && env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 \
    ctest --output-on-failure --repeat until-pass:2 -j"${QW_TEST_JOBS:-$(nproc)}" -O "$output" "$@") || status=$?
  step_end "suite $which"
  retry_notes+=("$(retried_note "$which" "$output")")
  return $status
}

# The test programs that failed a try and passed the next, from CTest's
# output: each try ends in a line "Test #N: NAME .... Passed" or one with
# "***Failed", "***Timeout" and the like.  A retry that passed must not go
# unseen: the program is unsteady.
retried_note() {
  if [ ! -f "$2" ]; then
    echo "test.sh: the $1 suite left no CTest output to look for second tries in"
    return
  fi
  local names
  names="$(awk '/Test +#[0-9]+: / {
      name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
      if ($0 ~ / Passed +[0-9.]+ sec/) { if (failed[name]) print name } else failed[name] = 1
    }' "$2" | sort -u | tr '\n' ' ')"
  if [ -n "$names" ]; then
    echo "test.sh: in the $1 suite passed only at the second try: ${names% }"
  else
    echo "test.sh: the $1 suite needed no second try"
  fi
}
retry_notes=()

failed=()
ran=()
if qw_has_build win32 && qw_can_run_32; then
  run_suite win32 "$@" || failed+=(win32)
  ran+=(win32)
  skipped=""
else
  skipped="the Win32 suite did not run: this machine does not start 32-bit programs (the 32-bit Wine loader fails)"
  if ! qw_has_build win32; then skipped="the Win32 suite was not asked for (QW_BUILDS)"; fi
fi
# The x64 suite also drives an editor of the Win32 build where one can run,
# so that messages between the two builds are tested.
if [ ${#ran[@]} -gt 0 ]; then
  export QW_OTHER_BUILD_EDITOR="Z:$(qw_build_dir win32 | tr / '\\')\\bin\\Editor.exe"
fi
if qw_has_build x64; then
  run_suite x64 "$@" || failed+=(x64)
  ran+=(x64)
fi

step_start=0
step_end "total"
echo "test.sh: time taken (minutes:seconds)"
printf '  %s\n' "${step_times[@]}"
if [ ${#retry_notes[@]} -gt 0 ]; then printf '%s\n' "${retry_notes[@]}"; fi
summary="test.sh: ran the ${ran[*]} suite(s)"
if [ -n "$skipped" ]; then summary+="; $skipped"; fi
if [ ${#failed[@]} -gt 0 ]; then summary+="; FAILED: ${failed[*]}"; fi
echo "$summary"
[ ${#failed[@]} -eq 0 ]
