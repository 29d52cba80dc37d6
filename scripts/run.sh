#!/usr/bin/env bash
# Usage: scripts/run.sh [file]
# Builds if needed and starts Editor.exe under Wine on your display.  Settings
# persist in a user prefix (~/.local/share/qw-editor/wineprefix).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" >/dev/null
cmake --build "$build" --target Editor Scan -j"$(nproc)"

export WINEPREFIX="${QW_WINEPREFIX:-$HOME/.local/share/qw-editor/wineprefix}"
source "$root/scripts/wine-env.sh"
qw_ensure_prefix

args=()
if [ $# -gt 0 ]; then
  args+=("$(winepath -w "$(realpath "$1")")")
fi
exec wine "$build/bin/Editor.exe" "${args[@]}"
