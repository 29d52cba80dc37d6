#!/usr/bin/env bash
# Usage: scripts/bench.sh
# Builds and runs the benchmark programs (tests/bench/*) under Wine and prints
# their figures.  Benchmarks never fail a build on a time.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
qw_build
export WINEPREFIX="$build/wineprefix"
qw_ensure_prefix
shopt -s nullglob
benches=("$build"/bin/*Bench.exe)
if [ ${#benches[@]} -eq 0 ]; then
  echo "no benchmark programs built"
  exit 0
fi
for b in "${benches[@]}"; do
  echo "== $(basename "$b")"
  wine "$b" || echo "($(basename "$b") ended with an error)"
done
