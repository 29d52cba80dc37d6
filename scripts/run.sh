#!/usr/bin/env bash
# Usage: scripts/run.sh [file]
# Builds if needed and starts Editor.exe under Wine on your display: the Win32
# build where 32-bit programs start, else the x64 build.  Settings persist in a
# user prefix (~/.local/share/qw-editor/wineprefix, wineprefix-x64 for x64).
set -euo pipefail

source "$(dirname "$0")/wine-env.sh"
which="$(qw_native_build)"
echo "run.sh: using the $which build"
qw_build "$which" Editor Scan
prefix="$HOME/.local/share/qw-editor/wineprefix"
if [ "$which" = x64 ]; then prefix+="-x64"; fi
qw_use_wine "$which" "${QW_WINEPREFIX:-$prefix}"
qw_ensure_prefix

# Without a window manager on the display, Wine waits up to two seconds for
# one each time a window the editor activated is hidden (a dialog, the
# section list closed by Escape), and clicks and keys meanwhile are lost or
# reach the window below: Wine then places the windows itself.  With a
# window manager the windows are its again.  The value is set for the
# editor alone (Wine's settings of one program), so that a prefix of the
# user's own, given in QW_WINEPREFIX, stays as it was for every other
# program; it is written only when that key does not hold it yet.
managed=N
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then managed=Y; fi
app_key='Software\Wine\AppDefaults\Editor.exe\X11 Driver'
# user.reg writes the key with doubled backslashes; its names, as the
# registry's, compare without regard to case.
if ! section="[${app_key//\\/\\\\}]" value="\"Managed\"=\"$managed\"" awk '
    /^\[/ { inside = index(tolower($0), tolower(ENVIRON["section"])) == 1 }
    inside && tolower($0) == tolower(ENVIRON["value"]) { found = 1 }
    END { exit !found }' "$WINEPREFIX/user.reg" 2>/dev/null; then
  qw_wine reg add "HKCU\\$app_key" /v Managed /d "$managed" /f >/dev/null 2>&1 </dev/null || true
fi

args=()
if [ $# -gt 0 ]; then
  args+=("$(qw_wine winepath -w "$(realpath "$1")")")
fi
exec "$WINELOADER" "$(qw_build_dir "$which")/bin/Editor.exe" "${args[@]}"
