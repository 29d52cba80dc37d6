#!/usr/bin/env bash
# Usage: scripts/scan-recall.sh [source folder]
# Compares the C and C++ scanner with universal-ctags on real C++ code: the
# share of ctags' function definitions in the scanner's scope that the
# scanner lists at their lines (scripts/scan-compare.py, which the check
# scripts/scan-real-code.sh uses too), and the time each needs for the same
# files.  The folder defaults to the newest C++ standard
# library headers in /usr/include/c++ (Debian's libstdc++ -dev package);
# its files with no extension or one of .h .hpp .hh .hxx .tcc .cc .cpp .cxx
# are compared.  Installs nothing: when ctags, python3 or the folder is
# missing it says so and ends.  Builds ScanFilesBench in the build that
# QW_BUILDS names first (else the one that runs here) and runs it under Wine.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

folder="${1:-}"
if [ -z "$folder" ]; then
  folder="$(ls -d /usr/include/c++/[0-9]* 2>/dev/null | sort -V | tail -1 || true)"
fi
missing=()
command -v ctags >/dev/null || missing+=("ctags (Debian package universal-ctags)")
command -v python3 >/dev/null || missing+=("python3")
[ -n "$folder" ] && [ -d "$folder" ] || missing+=("C++ sources (${folder:-/usr/include/c++/N, Debian package libstdc++-12-dev})")
if [ ${#missing[@]} -gt 0 ]; then
  echo "scan-recall.sh: not measured, missing: ${missing[*]}"
  exit 0
fi
if ! ctags --version 2>/dev/null | grep -q "Universal Ctags"; then
  echo "scan-recall.sh: not measured, ctags is not universal-ctags"
  exit 0
fi

# Installs nothing: the build uses the tools that setup.sh installed before.
qw_setup_done=1
which="${qw_builds[0]}"
[ -n "${QW_BUILDS:-}" ] || which="$(qw_native_build)"
dir="$(qw_build_dir "$which")"
qw_build "$which" ScanFilesBench >/dev/null
qw_use_wine "$which" "$dir/wineprefix"
qw_ensure_prefix

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
find "$folder" -type f \( ! -name '*.*' -o -name '*.h' -o -name '*.hpp' -o -name '*.hh' \
  -o -name '*.hxx' -o -name '*.tcc' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' \) |
  LC_ALL=C sort >"$work/files"
count=$(wc -l <"$work/files")
echo "scan-recall.sh: $count files below $folder, $which build"

# The Windows program reads the same files through Wine's drive Z:.
sed 's|/|\\|g; s|^|Z:|' "$work/files" >"$work/files.win"
qw_wine "$dir/bin/ScanFilesBench.exe" "$(qw_wine winepath -w "$work/files.win" 2>/dev/null)" \
  "$(qw_wine winepath -w "$work/scanner" 2>/dev/null)"

ctags_run() {
  ctags -f - --language-force=C++ --kinds-C++=f -x --_xformat='%{input}	%{line}	%{name}' \
    -L "$work/files"
}
times=()
for run in 1 2 3; do
  start=$(date +%s%N)
  ctags_run >"$work/ctags"
  times+=($(( ($(date +%s%N) - start) / 1000000 )))
done
echo "ctags: $(wc -l <"$work/ctags") functions, $(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p) ms (middle of three runs, reading the files included)"

python3 "$root/scripts/scan-compare.py" recall "$work/files" "$work/scanner"
