#!/usr/bin/env bash
# Usage: scripts/scan-real-code.sh <wine loader> <ScanFilesBench.exe> <differences found>
# CTest's entry ScanRealCode of each build: lists the sections of real C and
# C++ files that nobody here wrote with the build's Scan.dll (through
# ScanFilesBench beside it, on a desktop of its own, scripts/own-desktop.sh)
# and compares them with universal-ctags by name and line
# (scripts/scan-compare.py).  It fails when an entry stands on no head of
# its name, when an entry names nothing that ctags tags at its head in any
# branch of the file's conditionals (made up), or when a function, class,
# struct or union that ctags lists and the scanner's scope holds is
# missing, unless tests/Scan/real-code-differences.txt lists it, and when that list holds a difference that is
# gone; the differences found are written to <differences found>.
# The files come from Debian packages that scripts/setup.sh installs: the C
# library's headers, nlohmann-json and doctest with their examples, libuv's
# headers, the MinGW-w64 headers of the intrinsics, the secure C library,
# sys/ and GDI+, and template-heavy C++ headers: the system's C++ library
# (its top folder and bits/), fmt, spdlog, and of boost mp11 and
# hana.  A missing tool or package fails the check.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
loader="$1" program="$2" found="$3"

packages=(libc6-dev nlohmann-json3-dev doctest-dev libuv1-dev mingw-w64-common libstdc++-12-dev
          libfmt-dev libspdlog-dev libboost1.74-dev)
missing=()
[[ "$(ctags --version 2>/dev/null)" == *"Universal Ctags"* ]] || missing+=("universal-ctags")
command -v python3 >/dev/null || missing+=("python3")
for p in "${packages[@]}"; do
  [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" == *"install ok installed"* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "scan-real-code.sh: FAILED: missing ${missing[*]} (scripts/setup.sh installs them)"
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The packages' C and C++ files: headers and the examples of their
# documentation (the C library's Fortran headers are left out), of the
# MinGW-w64 headers the folders written by hand (the generated COM
# interfaces of the others are declarations that macros write), of the C++
# library the headers without a suffix and bits/, and of boost only mp11
# and hana, so that the check keeps a reasonable time.
cxx='^/usr/include/c\+\+/[0-9]+/'
dpkg -L "${packages[@]}" | grep -E '\.(h|hpp|c|cpp|cc)$|'"$cxx"'([a-z_]+|bits/[a-z_0-9]+\.tcc)$' |
  grep -vE '/finclude/|'"$cxx"'[^/]+/[^/]+/|'"$cxx"'(ext|tr1|tr2|debug|parallel|pstl|experimental|backward|decimal)/' |
  awk '!/^\/usr\/include\/boost\// || /^\/usr\/include\/boost\/(hana|mp11)[\/.]/' |
  grep -E '^/usr/(include|share/doc)/|^/usr/share/mingw-w64/include/(psdk_inc|sec_api|sys|gdiplus)/' |
  while read -r f; do [ -f "$f" ] && [ ! -L "$f" ] && echo "$f"; done |
  LC_ALL=C sort -u >"$work/files"

# The Windows program reads the files through Wine's drive Z:.
sed 's|/|\\|g; s|^|Z:|' "$work/files" >"$work/files.win"
win() { echo "Z:$1" | tr / '\\'; }
if ! bash "$root/scripts/own-desktop.sh" "$loader" "$program" "$(win "$work/files.win")" \
  "$(win "$work/entries")"; then
  echo "scan-real-code.sh: FAILED: ScanFilesBench did not list the files"
  exit 1
fi
python3 "$root/scripts/scan-compare.py" check "$work/files" "$work/entries" \
  "$root/tests/Scan/real-code-differences.txt" "$found"
