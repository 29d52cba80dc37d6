#!/usr/bin/env bash
# Usage: scripts/run.sh [file]
# Builds if needed and starts Editor.exe under Wine on your display.  Settings
# persist in a user prefix (~/.local/share/qw-editor/wineprefix).
set -euo pipefail

source "$(dirname "$0")/wine-env.sh"
qw_build Editor Scan
export WINEPREFIX="${QW_WINEPREFIX:-$HOME/.local/share/qw-editor/wineprefix}"
qw_ensure_prefix

args=()
if [ $# -gt 0 ]; then
  args+=("$(winepath -w "$(realpath "$1")")")
fi
exec wine "$build/bin/Editor.exe" "${args[@]}"
