#!/usr/bin/env bash
# Usage: scripts/bench.sh
# Builds and runs the benchmark programs (tests/bench/*) under Wine and prints
# their figures.  Benchmarks never fail a build on a time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)"
export WINEPREFIX="$build/wineprefix"
source "$root/scripts/wine-env.sh"
qw_ensure_prefix
shopt -s nullglob
benches=("$build"/bin/*Bench.exe)
if [ ${#benches[@]} -eq 0 ]; then
  echo "no benchmark programs built"
  exit 0
fi
for b in "${benches[@]}"; do
  echo "== $(basename "$b")"
  wine "$b"
done
