# The current tree's editor beside the editors of older commits, for
# scripts/bench.sh compare (sourced there after the current x64 build and
# bench-paint.sh).  Each older commit is exported (git archive) into
# build/compare/<commit>/ and built there by its own scripts, only its
# Editor.exe and Scan.dll of the x64 build.  All builds are measured in one
# run on one private display and Wine prefix (the current build's), figure
# by figure, build after build, QW_BENCH_RUNS rounds (3):
#   burst    PaintWatch: 100 characters typed at once into the generated
#            100 MB C++ file, until painted
#   repeat   PasteWatch: 300 "Einfügen" sent by another program as
#            WM_COMMAND, a short line on the clipboard (put without an owner
#            window, so that no other program answers), until the caret
#            stands behind the 300th
#   owned    PasteWatch: the same 300 with the short line owned by the
#            other program's window, as an ordinary program's copy is
#   open     PaintWatch: start with the 100 MB file until it is painted
#   large    PasteWatch: one "Einfügen" of 200 MB of text that another
#            program put on the clipboard (data present, owner answering),
#            until the caret stands behind it; saved and compared after
#            (or until a box of the editor came, whose text is listed)
#   replace  ReplaceWatch: "Alles ändern" of 100,000 matches in a 2 MB text
#            of one line, and in the same text in 20,000 lines, until the
#            box that tells the count came; a run still at work after
#            QW_BENCH_REPLACE_GIVE_UP_S (120) seconds is listed among the
#            errors.  Each build's ratio one line / lines follows.
# QW_BENCH_FIGURES measures only some of them ("open repeat owned": the
# burst, the pastes and the open, with more rounds in the same time;
# "replace": only "Alles ändern").  The table
# gives each build's median and the ratio current / older.
# QW_BENCH_BUSY=1 measures on a busy machine: everything under
# `taskset -c 0,1`, with `stress-ng --cpu 2 --taskset 0,1` beside it.

# Exports `commit` into build/compare/<commit>/ (once) and builds its
# Editor.exe and Scan.dll (x64) with its own build scripts; prints the
# folder that holds both.  Older trees whose scripts lack qw_build are
# configured with CMake directly.
bench_compare_build() {
  local sha src bin
  sha="$(git -C "$root" rev-parse --short=12 "$1^{commit}")" || return 1
  src="$root/build/compare/$sha"
  if [ ! -f "$src/.exported" ]; then
    rm -rf "$src"
    mkdir -p "$src"
    git -C "$root" archive "$sha" | tar -x -C "$src" || return 1
    touch "$src/.exported"
  fi
  echo "bench.sh: building $sha in $src" >&2
  if grep -q '^qw_build()' "$src/scripts/wine-env.sh" 2>/dev/null; then
    (cd "$src" && QW_BUILDS=x64 bash -c 'source scripts/wine-env.sh && qw_build x64 Editor Scan') >&2 || return 1
  else
    cmake -S "$src" -B "$src/build/x64" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/x86_64-w64-mingw32.cmake" >&2 &&
      cmake --build "$src/build/x64" --target Editor --target Scan -j"$(nproc)" >&2 || return 1
  fi
  bin="$(dirname "$(find "$src/build/x64" -name Editor.exe -print -quit)")"
  if [ ! -f "$bin/Editor.exe" ] || [ ! -f "$bin/Scan.dll" ]; then
    echo "bench.sh: no Editor.exe with Scan.dll beside it in $src/build/x64" >&2
    return 1
  fi
  echo "$bin"
}

# Runs one figure's watcher for build `label` once and files its figures
# (bench_values["<label> <name> compare"]) and errors
# (bench_compare_errors["<label> <figure>"]); each run's lines go to the log.
bench_compare_run() {
  local label="$1" figure="$2" editor="${bench_compare_editor[$1]}" out name value
  case "$figure" in
    open)
      cp "$bench_compare_work/source-100.cpp" "$bench_compare_work/run.cpp"
      out="$(bench_watch PaintWatch.exe open "$editor" "$bench_compare_run_file")" ;;
    repeat | owned) out="$(bench_watch PasteWatch.exe "$figure" "$editor" "$bench_compare_paste_file" 300)" ;;
    large) out="$(bench_watch PasteWatch.exe large "$editor" "$bench_compare_paste_file" 200)" ;;
    replace)
      out="$(for shape in line lines; do
        bench_watch ReplaceWatch.exe "$editor" "$bench_compare_replace_file" "$shape" \
          "${QW_BENCH_REPLACE_GIVE_UP_S:-120}"
      done)" ;;
  esac
  out="${out//$'\r'/}"
  echo "$label $figure:" $out >>"$bench_log"
  while read -r name value; do
    [ -n "$name" ] || continue
    if [ "$name" = error ]; then
      bench_compare_errors["$label $figure"]+="  $label, $figure: $value"$'\n'
    else
      bench_values["$label $name compare"]+="$value"$'\n'
    fi
  done <<<"$out"
  rm -f "$bench_compare_work/run.cpp" "$bench_compare_work/paste.txt" "$bench_compare_work/replace.txt"
}

# One table row: the figure's label, each build's median, the ratios
# current / older.
bench_compare_row() {
  local text="$1" name="$2" label cells=() current
  current="$(bench_figure current "$name" compare)"
  for label in "${bench_compare_labels[@]}"; do cells+=("$(bench_figure "$label" "$name" compare)"); done
  printf '%-34s' "$text"
  for value in "${cells[@]}"; do printf ' %12s' "${value:--}"; done
  for value in "${cells[@]:1}"; do printf ' %12s' "$(bench_ratio "$current" "$value")"; done
  echo
}

bench_compare_cleanup() {
  [ -n "${bench_stress_pid:-}" ] && { kill "$bench_stress_pid" 2>/dev/null || true; wait "$bench_stress_pid" 2>/dev/null || true; }
  bench_paint_cleanup
}

# scripts/bench.sh compare <commit> [<commit> ...]
bench_compare() {
  if [ $# -eq 0 ]; then
    echo "usage: scripts/bench.sh compare <commit> [<commit> ...]" >&2
    return 2
  fi
  declare -gA bench_compare_editor=() bench_compare_errors=()
  bench_compare_labels=(current)
  local commit bin label
  local -A bins=([current]="$dir/bin")
  for commit in "$@"; do
    label="$(git -C "$root" rev-parse --short "$commit^{commit}")" || return 1
    bin="$(bench_compare_build "$commit")" || { echo "bench.sh: $commit could not be built" >&2; return 1; }
    bench_compare_labels+=("$label")
    bins[$label]="$bin"
  done
  bench_compare_work="$dir/bench-compare"
  mkdir -p "$bench_compare_work"
  bench_log="$bench_compare_work/runs.log"
  : >"$bench_log"
  local mode="quiet"
  if [ "${QW_BENCH_BUSY:-0}" = 1 ]; then
    # Everything started from here on (display, wineserver, watchers,
    # editors) inherits the two cores; stress-ng keeps both busy.
    taskset -a -cp 0,1 $$ >/dev/null
    stress-ng --cpu 2 --taskset 0,1 --quiet >/dev/null 2>&1 &
    bench_stress_pid=$!
    mode="busy: taskset -c 0,1 beside stress-ng --cpu 2 --taskset 0,1"
  fi
  bench_desktop_start || return 0
  trap bench_compare_cleanup EXIT
  for label in "${bench_compare_labels[@]}"; do
    bench_compare_editor[$label]="$(qw_wine winepath -w "${bins[$label]}/Editor.exe" 2>/dev/null)"
  done
  bench_compare_run_file="$(qw_wine winepath -w "$bench_compare_work/run.cpp" 2>/dev/null)"
  bench_compare_paste_file="$(qw_wine winepath -w "$bench_compare_work/paste.txt" 2>/dev/null)"
  bench_compare_replace_file="$(qw_wine winepath -w "$bench_compare_work/replace.txt" 2>/dev/null)"
  [ -f "$bench_compare_work/source-100.cpp" ] || bench_paint_source "$bench_compare_work/source-100.cpp" 104857600

  local runs="${QW_BENCH_RUNS:-3}" run figure
  echo "bench.sh: measuring ${bench_compare_labels[*]} ($mode), $runs rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  # One empty start each before measuring, so that all find the system's
  # files in the cache and the prefix holds the configuration.
  for label in "${bench_compare_labels[@]}"; do bench_watch PaintWatch.exe open "${bench_compare_editor[$label]}" >/dev/null; done
  for ((run = 0; run < runs; ++run)); do
    for figure in ${QW_BENCH_FIGURES:-open repeat owned large replace}; do
      for label in "${bench_compare_labels[@]}"; do bench_compare_run "$label" "$figure"; done
    done
  done

  echo
  echo "Side by side (ms, medians of $runs rounds; $mode)"
  printf '%-34s' figure
  for label in "${bench_compare_labels[@]}"; do printf ' %12s' "$label"; done
  for label in "${bench_compare_labels[@]:1}"; do printf ' %12s' "cur/$label"; done
  echo
  bench_compare_row "100 typed characters, 100 MB file" burst_ms
  bench_compare_row "300 pastes from another program" repeat_ms
  bench_compare_row "300 pastes, its window the owner" owned_ms
  bench_compare_row "open 100 MB until painted" painted_ms
  bench_compare_row "200 MB paste from another program" large_ms
  bench_compare_row "200 MB paste: its box came after" large_box_ms
  printf '%-34s' "200 MB paste arrived whole"
  for label in "${bench_compare_labels[@]}"; do
    printf ' %12s' "$(printf '%s' "${bench_values["$label whole compare"]:-}" | grep -c . || true)/$runs"
  done
  echo
  bench_compare_row "Alles ändern, 2 MB in one line" replace_line_ms
  bench_compare_row "Alles ändern, the same in lines" replace_lines_ms
  printf '%-34s' "Alles ändern: one line / lines"
  for label in "${bench_compare_labels[@]}"; do
    printf ' %12s' "$(bench_ratio "$(bench_figure "$label" replace_line_ms compare)" \
      "$(bench_figure "$label" replace_lines_ms compare)")"
  done
  echo
  echo "(builds: current = this tree's build/x64$(for label in "${bench_compare_labels[@]:1}"; do printf ', %s = %s' "$label" "${bins[$label]#"$root"/}"; done);"
  echo " every run's figures: $bench_log)"
  local errors=""
  for label in "${bench_compare_labels[@]}"; do
    for figure in open repeat owned large replace; do errors+="${bench_compare_errors["$label $figure"]:-}"; done
  done
  if [ -n "$errors" ]; then
    echo "Errors of the runs (how many):"
    printf '%s' "$errors" | sort | uniq -c
  fi
  bench_compare_cleanup
  bench_stress_pid=""
  trap - EXIT
}
