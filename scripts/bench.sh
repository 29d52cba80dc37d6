#!/usr/bin/env bash
# Usage: scripts/bench.sh [paint | longline | scan | soak [cycles] [hold seconds]
#                          | compare <commit> [<commit> ...]]
# Builds and runs the benchmark programs (tests/bench/*) under Wine and prints
# their figures: the Win32 build where 32-bit programs start, else the x64
# build; "paint" measures the x64 build, the editor of 64-bit Windows, and
# the one whose figures the README gives (QW_BENCH_BUILD chooses another).
# Benchmarks never fail a build on a time.
# "paint" runs only what the user waits for: starting Editor.exe with C++
# files of 1 MB to 1 GB until its window is painted, its memory, a burst of
# typed characters, the save and Ctrl+End, beside the peer editor `scite`
# where installed (building only what that needs), and typing right after
# opening a file of one 52 MB line; "longline" runs only that last part.
# "scan" runs only the C and C++ scanner's benchmark (ScanBench: a text of
# one megabyte whole and resumed, and runs of 4,000, 8,000 and 32,000 lines
# of each shape it reads ahead over or passes over whole, such as macro
# calls without ';' or '{', and of up to 128,000 braced rows of a table
# among a macro's arguments, before a function).
# "soak" runs only a long run of the x64 editor (EditorSoak, 2000 rounds of
# open, type and save with dialogs between them and "Drucken" held open 60 s
# in the middle) with Wine's exception messages on (WINEDEBUG=+seh, or
# QW_SOAK_WINEDEBUG), and sums up what they show.
# "compare" builds each given commit's x64 Editor.exe and Scan.dll with that
# commit's own scripts (exported into build/compare/<commit>/) and the
# current tree's, and measures them all in one run, build after build,
# three rounds (QW_BENCH_RUNS): 100 characters typed into a 100 MB file,
# 300 "Einfügen" sent by another program (the text put without an owner
# window, and owned by that program's window), opening 100 MB, one paste of
# 200 MB that another program put on the clipboard, and "Alles ändern" of
# 100,000 matches in 2 MB of one line and of lines; it prints each build's
# medians and the ratios current / older (scripts/bench-compare.sh);
# QW_BENCH_FIGURES="open repeat owned" leaves out the large paste and the
# replacing, "replace" measures only that.
# QW_BENCH_BUSY=1 takes them on a busy machine: everything under
# `taskset -c 0,1` with `stress-ng --cpu 2 --taskset 0,1` beside it.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ "${1:-}" = compare ]; then
  shift
  which=x64
  echo "bench.sh: using the x64 build"
  qw_build x64 Editor Scan PaintWatch PasteWatch ReplaceWatch
  dir="$(qw_build_dir x64)"
  qw_use_wine x64 "$dir/wineprefix"
  qw_ensure_prefix
  source "$root/scripts/bench-paint.sh"
  source "$root/scripts/bench-compare.sh"
  bench_compare "$@"
  exit
fi
if [ "${1:-}" = paint ] || [ "${1:-}" = longline ] || [ "${1:-}" = soak ]; then
  which="${QW_BENCH_BUILD:-x64}"
else
  which="${QW_BENCH_BUILD:-$(qw_native_build)}"
fi
echo "bench.sh: using the $which build"
if [ "${1:-}" = paint ] || [ "${1:-}" = longline ]; then
  qw_build "$which" Editor Scan PaintWatch
elif [ "${1:-}" = soak ]; then
  qw_build "$which" Editor Scan PaintWatch EditorSoak
elif [ "${1:-}" = scan ]; then
  qw_build "$which" ScanBench
else
  qw_build "$which"
fi
dir="$(qw_build_dir "$which")"
qw_use_wine "$which" "$dir/wineprefix"
qw_ensure_prefix
if [ "${1:-}" = scan ]; then
  echo "== ScanBench.exe"
  qw_wine "$dir/bin/ScanBench.exe"
  exit 0
fi
source "$root/scripts/bench-paint.sh"
if [ "${1:-}" = paint ]; then
  bench_paint
  exit 0
fi
if [ "${1:-}" = longline ]; then
  bench_longline_alone
  exit 0
fi

# The soak on the benchmark's own display, Wine's messages of the editor
# (which shares the soak program's stderr) in build/<build>/soak/wine.log.
bench_soak() {
  local cycles="$1" hold="$2" work="$dir/soak"
  bench_desktop_start || return 0
  rm -rf "$work"
  mkdir -p "$work"
  local winlog="$work/wine.log" debug="${QW_SOAK_WINEDEBUG:-+seh}"
  echo "== EditorSoak: $cycles rounds, \"Drucken\" held $hold s, WINEDEBUG=$debug"
  WINEDEBUG="$debug" qw_wine "$dir/bin/EditorSoak.exe" "$(qw_wine winepath -w "$dir/bin/Editor.exe")" \
    "$(qw_wine winepath -w "$work")" "$cycles" "$hold" 2>"$winlog" </dev/null ||
    echo "(EditorSoak ended with an error)"
  echo "Wine's messages: $(wc -l <"$winlog") lines in $winlog"
  echo "exceptions by code:"
  grep -o 'code=[0-9a-fA-F]*' "$winlog" | sort | uniq -c | sort -rn | head -20 || true
  echo "errors:"
  grep -E '^[0-9a-f]+:err:|err:|unhandled|overflow' "$winlog" | sed -E 's/^[0-9a-f]+:[0-9a-f]+://' |
    sort | uniq -c | sort -rn | head -20 || true
}
if [ "${1:-}" = soak ]; then
  bench_soak "${2:-2000}" "${3:-60}"
  exit 0
fi
shopt -s nullglob
benches=("$dir"/bin/*Bench.exe)
if [ ${#benches[@]} -eq 0 ]; then
  echo "no benchmark programs built"
  exit 0
fi
for b in "${benches[@]}"; do
  # The scanner's run over real files needs their list: scan-recall.sh below.
  [ "$(basename "$b")" = ScanFilesBench.exe ] && continue
  echo "== $(basename "$b")"
  args=()
  # The search benchmark writes its 100 MB text for grep to search too.
  if [ "$(basename "$b")" = SearchBench.exe ]; then
    search_text="$dir/SearchBench.txt"
    args=("$(qw_wine winepath -w "$search_text" 2>/dev/null)")
  fi
  qw_wine "$b" "${args[@]}" || echo "($(basename "$b") ended with an error)"
  if [ -n "${search_text:-}" ] && [ -f "$search_text" ]; then
    start=$(date +%s.%N)
    count=$(grep -c Needle "$search_text" || true)
    end=$(date +%s.%N)
    echo "grep -c Needle on the same file:          $(awk "BEGIN { printf \"%.3f\", $end - $start }") s  ($count line)"
    rm -f "$search_text"
    search_text=""
  fi
done
# The save figures above compare with a copy of the file inside Wine; this
# is what the system's own cp needs for a file of the same size (the middle
# of three runs).
file="$(mktemp)"
yes "    int value = compute(alpha, beta);" | head -c 104857600 >"$file"
times=()
for run in 1 2 3; do
  start=$(date +%s%N)
  cp "$file" "$file.copy"
  times+=($(( ($(date +%s%N) - start) / 1000000 )))
  rm -f "$file.copy"
done
rm -f "$file"
echo "== cp of a 100 MB file: $(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p) ms"
# The C and C++ scanner on real C++ headers against universal-ctags (says
# so and measures nothing when a tool or the headers are missing).
echo "== scan-recall.sh"
QW_BUILDS="$which" bash "$root/scripts/scan-recall.sh" || echo "(scan-recall.sh ended with an error)"
echo "== start to paint"
bench_paint
