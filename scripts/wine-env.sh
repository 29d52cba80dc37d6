# Sourced by test.sh, run.sh and bench.sh: setup, the two Windows builds and
# the Wine environment of each.  Usage: source scripts/wine-env.sh (sets root).
#
# Builds: win32 (i686, build/win32) and x64 (x86_64, build/x64).  Each build's
# programs run under the Wine loader of their own width, in a prefix of their
# own width: Debian's wine wrapper always picks the 32-bit loader when it is
# installed, even on machines that cannot run 32-bit programs, so the loaders
# are named directly.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# QW_BUILDS narrows the builds to work on (for example "x64" while working
# on one part); CI builds and tests both.
read -r -a qw_builds <<<"${QW_BUILDS:-win32 x64}"
qw_has_build() { [[ " ${qw_builds[*]} " == *" $1 "* ]]; }

export WINEDEBUG=-all
# No Mono or Gecko installer prompts while a prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Installs what is missing (once per script run).
qw_setup() {
  if [ -z "${qw_setup_done:-}" ]; then
    bash "$root/scripts/setup.sh"
    qw_setup_done=1
  fi
}

qw_build_dir() { echo "$root/build/$1"; }

qw_toolchain() {
  case "$1" in
    win32) echo "$root/cmake/i686-w64-mingw32.cmake" ;;
    x64) echo "$root/cmake/x86_64-w64-mingw32.cmake" ;;
    *) echo "unknown build '$1'" >&2; return 1 ;;
  esac
}

# Configures and builds one build (win32 or x64) with the given targets (all
# when none are given).
qw_build() {
  local which="$1"; shift
  qw_setup
  local dir; dir="$(qw_build_dir "$which")"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(qw_toolchain "$which")" \
    -DQW_ASSERTS="${QW_ASSERTS:-ON}" >/dev/null
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$dir" "${targets[@]}" -j"$(nproc)"
}

# True when this machine starts 32-bit programs: the 32-bit Wine loader is
# run, since some kernels refuse 32-bit executables whatever the CPU is.
qw_can_run_32() {
  [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

# The build that runs here by choice: win32 where 32-bit programs start,
# else x64.
qw_native_build() {
  if qw_can_run_32; then echo win32; else echo x64; fi
}

# Points Wine at one build's loader and a prefix of its width.
# Usage: qw_use_wine <build> <prefix>
qw_use_wine() {
  case "$1" in
    win32) export WINEARCH=win32 WINELOADER=/usr/lib/wine/wine ;;
    x64) export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64 ;;
  esac
  if [ -x /usr/lib/wine/wineserver64 ]; then
    export WINESERVER=/usr/lib/wine/wineserver64
  else
    export WINESERVER=/usr/lib/wine/wineserver32
  fi
  export WINEPREFIX="$2"
}

# Runs a Windows program (or Wine tool such as wineboot) with the loader
# chosen by qw_use_wine.
qw_wine() { "$WINELOADER" "$@"; }

# Creates the prefix chosen by qw_use_wine once.
qw_ensure_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    qw_wine wineboot -i >/dev/null 2>&1 </dev/null
    "$WINESERVER" -w
  fi
}

# Starts a private Xvfb display (Xvfb picks a free number itself and writes
# it to a fifo) and points DISPLAY at it; its process id lands in xvfb_pid.
# Fails when no display came up.
qw_start_xvfb() {
  local fifo display=""
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 60 display <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$display" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$display"
}
