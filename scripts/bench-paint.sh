# What the user waits for, for scripts/bench.sh (sourced there after the
# build and the Wine prefix are chosen), beside the peer editor `scite`
# where it is installed, in the same run (the machine is shared: only ratios
# of one run mean something).  Both editors start with generated C++ files
# of 1 MB, 10 MB, 100 MB and 1 GB on one private Xvfb display:
# Editor.exe under PaintWatch.exe (a Windows program under Wine), the peer
# under PeerWatch (a native X11 program built here), which measure alike:
# until the window is painted, its memory, a burst of 100 typed characters,
# Ctrl+S until the file on disk is complete, and Ctrl+End.  Times are
# medians of QW_BENCH_RUNS runs (3; the 1 GB file once).  Wine's own
# notepad, started alike without a file, shows what any Windows program's
# start costs under Wine.

# Writes a C++ source of about `bytes` bytes, whole lines, to `path`.
bench_paint_source() {
  python3 - "$1" "$2" <<'EOF'
import sys
path, size = sys.argv[1], int(sys.argv[2])
lines = []
n = 0
while sum(len(l) for l in lines) < 65536:
    lines += [
        "// Computes the %d-th value of the table from its neighbours.\n" % n,
        "static int value_%d(const int *table, int count)\n" % n,
        "{\n",
        "    int sum = 0; /* the running total */\n",
        "    for (int i = 0; i < count; ++i)\n",
        "        sum += table[i] * %d + (i %% 7);\n" % (n % 97),
        "    const char *name = \"value_%d\";\n" % n,
        "    return sum > 0 ? sum : -sum;\n",
        "}\n",
        "\n",
    ]
    n += 1
block = "".join(lines).encode()
with open(path, "wb") as out:
    written = 0
    while written + len(block) <= size:
        out.write(block)
        written += len(block)
    rest = block[: size - written]
    out.write(rest[: rest.rfind(b"\n") + 1])
EOF
}

# The middle value of the numbers on stdin (empty when there are none).
bench_median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# The longest a watcher may take for one run before it counts as hung:
# each of its waits gives up by itself after 10 minutes.
bench_hang_s=1800

bench_paint_cleanup() {
  [ -n "${bench_desktop_pid:-}" ] && { kill "$bench_desktop_pid" 2>/dev/null || true; wait "$bench_desktop_pid" 2>/dev/null || true; }
  [ -n "${bench_holder_pid:-}" ] && { kill "$bench_holder_pid" 2>/dev/null || true; wait "$bench_holder_pid" 2>/dev/null || true; }
  [ -n "${bench_wineserver_pid:-}" ] && { "$WINESERVER" -k 2>/dev/null || true; wait "$bench_wineserver_pid" 2>/dev/null || true; }
  [ -n "${xvfb_pid:-}" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  return 0
}

# Runs one of this build's watchers (PaintWatch.exe, PasteWatch.exe) with
# its arguments; prints its "name value" lines.  A hung run is killed with
# all of the prefix's programs and says so.
bench_watch() {
  local watch="$dir/bin/$1" status=0
  shift
  env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 timeout -k 10 "$bench_hang_s" \
    "$WINELOADER" "$watch" "$@" 2>/dev/null </dev/null || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "error hung-and-killed"
    "$WINESERVER" -k 2>/dev/null || true
  fi
}

# Opens `file` (none: an empty start) in the Windows program `program` (a
# Windows path) under PaintWatch.
bench_paint_windows() {
  local args=()
  [ -n "${2:-}" ] && args=("$(qw_wine winepath -w "$2" 2>/dev/null)")
  bench_watch PaintWatch.exe open "$1" "${args[@]}"
}

# Opens `file` (none: an empty start) in Editor.exe.
bench_paint_editor() { bench_paint_windows "$(qw_wine winepath -w "$dir/bin/Editor.exe" 2>/dev/null)" "${1:-}"; }

# Starts Wine's own notepad without a file: what any Windows program's
# start costs under Wine, beside the editor's.
bench_paint_notepad() { bench_paint_windows 'C:\windows\system32\notepad.exe'; }

# Builds PeerWatch (the peer's watcher) where the peer is installed; says
# why not where it cannot, and returns false then.
bench_peer_ready() {
  if ! command -v scite >/dev/null; then
    echo "scite is not installed (Debian package scite): this editor's figures alone"
    return 1
  fi
  local source="$root/tests/bench/EditorStart"
  bench_peer="$dir/bench-paint/PeerWatch"
  if [ ! -x "$bench_peer" ] || [ "$source/PeerWatch.cpp" -nt "$bench_peer" ] || [ "$source/PaintSettle.h" -nt "$bench_peer" ]; then
    if ! c++ -std=c++17 -O2 -pthread -o "$bench_peer" "$source/PeerWatch.cpp" -lX11 -lXtst; then
      echo "PeerWatch could not be built (c++, libx11-dev, libxtst-dev): this editor's figures alone"
      return 1
    fi
  fi
  # A home of its own, made anew, so that no settings or session of an
  # earlier start are found: the peer's defaults.  Its temporary files (a
  # killed peer leaves its command pipe behind) go there too.
  bench_peer_home="$dir/bench-paint/peer-home"
  rm -rf "$bench_peer_home"
  mkdir -p "$bench_peer_home/tmp"
}

# Opens `file` (none: an empty start) in the peer; prints PeerWatch's lines.
bench_paint_peer() {
  local status=0
  env -u SciTE_HOME -u SciTE_USERHOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
    HOME="$bench_peer_home" TMPDIR="$bench_peer_home/tmp" \
    timeout -k 10 "$bench_hang_s" "$bench_peer" open scite ${1:+"$1"} 2>/dev/null </dev/null || status=$?
  [ "$status" -eq 124 ] || [ "$status" -eq 137 ] && echo "error hung-and-killed"
  return 0
}

# Figures of this run: bench_values["<who> <name> <size>"] holds the values
# of all runs, one a line; <who> is editor or peer, <size> "empty" for the
# start without a file.
declare -A bench_values

# Runs `who` on `file` (none: an empty start) once and files its figures
# under `size`; errors are told at once.  Each run's lines go to the log.
bench_paint_run() {
  local who="$1" size="$2" file="${3:-}" out name value
  out="$("bench_paint_$who" "$file")"
  out="${out//$'\r'/}" # Windows programs end their lines with CR LF
  echo "$who $size:" $out >>"$bench_log"
  while read -r name value; do
    [ -n "$name" ] || continue
    if [ "$name" = error ]; then
      echo "($who, $size: $value)"
    else
      bench_values["$who $name $size"]+="$value"$'\n'
    fi
  done <<<"$out"
}

# The median of one figure; empty when no run gave it.
bench_figure() { printf '%s' "${bench_values["$1 $2 $3"]:-}" | bench_median; }

# this editor / the peer, or "-" where one of them is missing.
bench_ratio() {
  if [ -n "$1" ] && [ -n "$2" ] && awk -v b="$2" 'BEGIN { exit !(b > 0) }'; then
    awk -v a="$1" -v b="$2" 'BEGIN { r = a / b; printf(r >= 0.1 ? "%.2f" : "%.2g", r) }'
  else
    echo "-"
  fi
}

# One table row: label, this editor's figure, the peer's, the ratio.
bench_row() { printf '%-10s %14s %14s %8s\n' "$1" "${2:--}" "${3:--}" "$(bench_ratio "$2" "$3")"; }

bench_table_head() {
  echo
  echo "$1"
  printf '%-10s %14s %14s %8s\n' size "this editor" scite ratio
}

# One table per time (name, heading) over the sizes.
bench_time_table() {
  bench_table_head "$2"
  local size
  for size in "${bench_sizes[@]}"; do
    bench_row "${size} MB" "$(bench_figure editor "$1" "$size")" "$(bench_figure peer "$1" "$size")"
  done
}

# What opening a file of `size` MB holds in memory beyond an empty start
# (the memory the program allocated itself once it stands still after the
# paint, medians), as "<MB> <times the file>".  Mapped files such as
# libraries are left out: they are shared and come and go with the system's
# cache and with what a toolkit happens to load, not with the file.
bench_beyond() {
  local after empty
  after="$(bench_figure "$1" anon_mb "$2")"
  empty="$(bench_figure "$1" anon_mb empty)"
  [ -n "$after" ] && [ -n "$empty" ] || return 0
  awk -v a="$after" -v e="$empty" -v s="$2" 'BEGIN { printf "%.0f %.2f", a - e, (a - e) / s }'
}

bench_memory_tables() {
  bench_table_head "Peak memory after opening (MB, the process's VmHWM)"
  local size
  for size in "${bench_sizes[@]}"; do
    bench_row "${size} MB" "$(bench_figure editor peak_mb "$size")" "$(bench_figure peer peak_mb "$size")"
  done
  bench_table_head "Memory after opening beyond an empty start (MB allocated and resident, and times the file's size)"
  for size in "${bench_sizes[@]}"; do
    local mine theirs
    read -r -a mine <<<"$(bench_beyond editor "$size")"
    read -r -a theirs <<<"$(bench_beyond peer "$size")"
    local shown=("${mine[0]:+${mine[0]} (${mine[1]}x)}" "${theirs[0]:+${theirs[0]} (${theirs[1]}x)}")
    printf '%-10s %14s %14s %8s\n' "${size} MB" "${shown[0]:--}" "${shown[1]:--}" \
      "$(bench_ratio "${mine[0]:-}" "${theirs[0]:-}")"
  done
}

# A private display, a wineserver and a Windows desktop held for the whole
# run; false when no display can start.
bench_desktop_start() {
  qw_start_xvfb || return 1
  # A display resets whenever its last program leaves and forgets what
  # programs stored on it, such as the toolkit's choice of visuals that
  # spares later starts probing the graphics libraries.  A desktop never
  # resets: one program (xprop, watching) stays connected for the whole run.
  xprop -root -spy >/dev/null 2>&1 &
  bench_holder_pid=$!
  "$WINESERVER" -p -f &
  bench_wineserver_pid=$!
  trap bench_paint_cleanup EXIT
  qw_wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null || true
  # Wine closes its desktop about a second after the last Windows program
  # ended, and the next one to start waits for a new desktop (about 0.3 s,
  # Wine's notepad as much as the editor); a Windows desktop stays.  One
  # Windows program holds it for the whole run.
  "$WINELOADER" "$dir/bin/PaintWatch.exe" hold </dev/null >/dev/null 2>&1 &
  bench_desktop_pid=$!
}

bench_paint() {
  bench_desktop_start || return 0
  local runs="${QW_BENCH_RUNS:-3}" work="$dir/bench-paint"
  mkdir -p "$work"
  bench_log="$work/runs.log"
  : >"$bench_log"
  local peers=(editor)
  bench_peer_ready && peers+=(peer)
  bench_sizes=(1 10 100)
  local free_mb avail_mb
  free_mb=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
  avail_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  if [ "$free_mb" -gt 4096 ] && [ "$avail_mb" -gt 8192 ]; then
    bench_sizes+=(1024)
  else
    echo "1 GB file left out: ${free_mb} MB of disk and ${avail_mb} MB of memory free (4 GB and 8 GB needed)"
  fi

  local who run size
  # One start each before measuring, so that both find the system's files
  # in the cache.
  for who in "${peers[@]}" notepad; do "bench_paint_$who" "" >/dev/null; done
  for ((run = 0; run < runs; ++run)); do
    for who in "${peers[@]}" notepad; do bench_paint_run "$who" empty; done
  done
  for size in "${bench_sizes[@]}"; do
    local file="$work/source-$size.cpp" n=$runs
    [ -f "$file" ] || bench_paint_source "$file" $((size * 1048576))
    [ "$size" -ge 1024 ] && n=1
    for ((run = 0; run < n; ++run)); do
      for who in "${peers[@]}"; do
        # The burst and the save change the file: each run opens a fresh
        # copy.  The same name for both, as the peer is found by its title.
        cp "$file" "$work/run.cpp"
        bench_paint_run "$who" "$size" "$work/run.cpp"
      done
    done
    rm -f "$work/run.cpp"
  done

  bench_table_head "Start without a file until painted (ms)"
  bench_row empty "$(bench_figure editor painted_ms empty)" "$(bench_figure peer painted_ms empty)"
  echo "(Wine's own notepad started alike: $(bench_figure notepad painted_ms empty) ms)"
  bench_time_table painted_ms "Open until the file is painted completely (ms)"
  bench_memory_tables
  bench_time_table burst_ms "100 characters typed at once, until painted (ms)"
  bench_time_table save_ms "Ctrl+S until the file on disk is complete and the window settled (ms)"
  bench_time_table end_ms "Ctrl+End until painted (ms)"
  echo
  echo "(medians of $runs runs, the 1 GB file once; ratio: this editor / scite, same run; painted: the"
  echo " window unchanged for 400 ms but for the caret, with text in its text area; the keys come as from"
  echo " a keyboard: SendInput for this editor, XTest events for scite; every run's figures: $bench_log)"
  bench_longline
  bench_paint_cleanup
  trap - EXIT
}

# Writes one line of German prose in UTF-8 (two words misspelt per
# sentence), `bytes` bytes long without a line end, to `path`.
bench_longline_text() {
  python3 - "$1" "$2" <<'PYEOF'
import sys
path, size = sys.argv[1], int(sys.argv[2])
sentence = ("Der Text für die Prüfung steht auf einer Zeile, und jeder Absatz "
            "wird mit Verständniss gelesen. Fehlr bleiben stehen. ").encode()
with open(path, "wb") as out:
    out.write((sentence * (size // len(sentence) + 1))[:size].rstrip())
PYEOF
}

# Typing right after opening a file of one 52 MB line, spell checking on
# with Debian's German list (PaintWatch longline): the text shown, then
# Ctrl+Home, End and 11 characters at once until painted, and single keys
# there once the editor has nothing left to do (medians of QW_BENCH_RUNS
# runs; each run a fresh start on a fresh copy).
bench_longline() {
  local work="$dir/bench-paint" runs="${QW_BENCH_RUNS:-3}" run out name value
  mkdir -p "$work"
  local file="$work/longline.txt"
  [ -f "$file" ] || bench_longline_text "$file" 54525952
  declare -A longline_values=()
  for ((run = 0; run < runs; ++run)); do
    cp "$file" "$work/longline-run.txt"
    out="$(env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 timeout -k 10 "$bench_hang_s" "$WINELOADER" \
      "$dir/bin/PaintWatch.exe" longline "$(qw_wine winepath -w "$dir/bin/Editor.exe" 2>/dev/null)" \
      "$(qw_wine winepath -w "$work/longline-run.txt" 2>/dev/null)" 2>/dev/null </dev/null || true)"
    out="${out//$'\r'/}"
    echo "longline: $out" | tr '\n' ' ' >>"${bench_log:-/dev/null}"
    while read -r name value; do
      [ -n "$name" ] || continue
      if [ "$name" = error ]; then echo "(long line: $value)"; continue; fi
      [[ "$name" == settled_key* ]] && name=settled_key_ms
      longline_values["$name"]+="$value"$'\n'
    done <<<"$out"
  done
  rm -f "$work/longline-run.txt"
  echo
  echo "One line of 52 MB (UTF-8 words, German list, checking on), opened maximised (ms)"
  local label
  for name in shown_ms early_keys_ms settled_key_ms; do
    case "$name" in
      shown_ms) label="open until the text shows" ;;
      early_keys_ms) label="then Ctrl+Home, End, 11 characters, until painted" ;;
      settled_key_ms) label="once quiet, one character there, until painted" ;;
    esac
    printf '%-52s %8s\n' "$label" "$(printf '%s' "${longline_values[$name]:-}" | bench_median)"
  done
  echo "(medians of $runs runs; single keys: 3 a run)"
}

# The long-line run alone (scripts/bench.sh longline).
bench_longline_alone() {
  bench_desktop_start || return 0
  bench_log="$dir/bench-paint/runs.log"
  mkdir -p "$dir/bench-paint"
  bench_longline
  bench_paint_cleanup
  trap - EXIT
}
