# Sourced by test.sh and run.sh: the common Wine environment.
# Usage: WINEPREFIX=<prefix> source scripts/wine-env.sh
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Creates the 32-bit prefix once.
qw_ensure_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
}
