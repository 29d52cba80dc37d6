# What the user waits for, for scripts/bench.sh (sourced there after the
# build and the Wine prefix are chosen): Editor.exe started with generated
# C++ files of 1 MB, 10 MB, 100 MB and 1 GB until its window is painted
# (PaintWatch.exe watches the screen), its peak memory, a burst of 100 typed
# characters until painted and the save.  Times are medians of
# QW_BENCH_RUNS runs (3; the 1 GB file once).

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

# One value of PaintWatch's "name value" lines.
bench_value() { awk -v name="$2" '$1 == name { print $2 }' <<<"$1"; }

# Starts a private Xvfb display for the run (killed on exit).
bench_paint_display() {
  local fifo; fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  bench_xvfb_pid=$!
  local display=""
  read -r -t 20 display <"$fifo" || true
  rm -f "$fifo"
  [ -n "$display" ] || { echo "bench.sh: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$display"
}

bench_paint_cleanup() {
  [ -n "${bench_wineserver_pid:-}" ] && { "$WINESERVER" -k 2>/dev/null || true; wait "$bench_wineserver_pid" 2>/dev/null || true; }
  [ -n "${bench_xvfb_pid:-}" ] && { kill "$bench_xvfb_pid" 2>/dev/null || true; wait "$bench_xvfb_pid" 2>/dev/null || true; }
  return 0
}

# Opens `file` (none: an empty start) in Editor.exe; prints PaintWatch's
# lines.
bench_paint_editor() {
  local watch="$dir/bin/PaintWatch.exe" editor args=()
  editor="$(qw_wine winepath -w "$dir/bin/Editor.exe" 2>/dev/null)"
  [ -n "${1:-}" ] && args=("$(qw_wine winepath -w "$1" 2>/dev/null)")
  env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 "$WINELOADER" "$watch" open "$editor" "${args[@]}" 2>/dev/null </dev/null || true
}

bench_paint() {
  bench_paint_display || return 0
  "$WINESERVER" -p -f &
  bench_wineserver_pid=$!
  trap bench_paint_cleanup EXIT
  qw_wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null || true
  local runs="${QW_BENCH_RUNS:-3}" work="$dir/bench-paint"
  mkdir -p "$work"
  local sizes=(1 10 100)
  local free_mb avail_mb
  free_mb=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
  avail_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  if [ "$free_mb" -gt 4096 ] && [ "$avail_mb" -gt 8192 ]; then
    sizes+=(1024)
  else
    echo "1 GB file left out: ${free_mb} MB of disk and ${avail_mb} MB of memory free (4 GB and 8 GB needed)"
  fi

  local empty empty_ms empty_mb
  empty="$(bench_paint_editor "")"
  empty_ms="$(bench_value "$empty" painted_ms)"
  empty_mb="$(bench_value "$empty" peak_mb)"
  echo "start without a file: ${empty_ms:-?} ms, peak ${empty_mb:-?} MB"
  printf '%-8s %10s %10s %10s %10s %9s\n' size open_ms peak+MB x_file burst_ms save_ms
  local size
  for size in "${sizes[@]}"; do
    local file="$work/source-$size.cpp" n=$runs
    [ -f "$file" ] || bench_paint_source "$file" $((size * 1048576))
    [ "$size" -ge 1024 ] && n=1
    local opens=() bursts=() saves=() peaks=() run
    for ((run = 0; run < n; ++run)); do
      # The burst and the save change the file: each run opens a fresh copy.
      cp "$file" "$work/run.cpp"
      local out; out="$(bench_paint_editor "$work/run.cpp")"
      opens+=("$(bench_value "$out" painted_ms)")
      bursts+=("$(bench_value "$out" burst_ms)")
      saves+=("$(bench_value "$out" save_ms)")
      peaks+=("$(bench_value "$out" peak_mb)")
    done
    rm -f "$work/run.cpp"
    local open burst save peak beyond="?" times="?"
    open="$(printf '%s\n' "${opens[@]}" | bench_median)"
    burst="$(printf '%s\n' "${bursts[@]}" | bench_median)"
    save="$(printf '%s\n' "${saves[@]}" | bench_median)"
    peak="$(printf '%s\n' "${peaks[@]}" | bench_median)"
    if [ -n "$peak" ] && [ -n "$empty_mb" ]; then
      beyond="$(awk -v p="$peak" -v e="$empty_mb" 'BEGIN { printf "%.0f", p - e }')"
      times="$(awk -v b="$beyond" -v s="$size" 'BEGIN { printf "%.2f", b / s }')"
    fi
    printf '%-8s %10s %10s %10s %10s %9s\n' "${size}MB" "${open:-?}" "$beyond" "$times" "${burst:-?}" "${save:-?}"
  done
  echo "(open: from starting the program until its window stops changing with the file's text shown;"
  echo " peak+MB: peak working set beyond the start without a file; burst: 100 characters posted at once"
  echo " until painted; save: the \"Speichern\" command's round trip)"
  bench_paint_cleanup
  trap - EXIT
}
