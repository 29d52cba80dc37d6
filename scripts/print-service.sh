# Sourced by test.sh: a print service of the test run's own, so that the
# editor prints on a real printer.  qw_print_start starts a private CUPS
# server (configuration, spool and socket in a temporary folder; no network
# port, the machine's own print service and its settings untouched) with one
# printer "PDF" on the CUPS-PDF back end, the server's default.  Wine lists
# the server's printers to the programs it runs once CUPS_SERVER names the
# socket.  The back end writes each job as a PDF file into the PDF folder of
# the home of the user who printed (its settings in /etc/cups/cups-pdf.conf);
# QW_PRINT_PDF_DIR names that folder for the tests, which remove the files
# they printed.  Where CUPS or CUPS-PDF is missing or the server does not
# start, the run goes on without a printer and the tests that need one say
# they were skipped.  qw_print_stop ends the server and removes its folder.

qw_print_dir=""
qw_print_pid=""

qw_print_start() {
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null ||
     [ ! -x /usr/lib/cups/backend/cups-pdf ] || [ ! -f "$ppd" ]; then
    echo "test.sh: no print service (CUPS or CUPS-PDF is not installed); printing tests are skipped"
    return 0
  fi
  qw_print_dir="$(mktemp -d /tmp/qw-cups.XXXXXX)"
  local d="$qw_print_dir"
  mkdir -p "$d"/{spool,cache,state,log,tmp}
  # The filters run as the print service's own user: they must reach the
  # folder, the spool and a folder for their temporary files.
  chmod 755 "$d"
  chmod 1777 "$d/tmp"
  chgrp lp "$d/spool" 2>/dev/null && chmod 710 "$d/spool"
  cat >"$d/cupsd.conf" <<EOF
Listen $d/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$d/cups-files.conf" <<EOF
ServerRoot $d
RequestRoot $d/spool
CacheDir $d/cache
StateDir $d/state
TempDir $d/tmp
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
SystemGroup root
EOF
  cupsd -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" </dev/null >/dev/null 2>&1 &
  qw_print_pid=$!
  local tries
  for tries in $(seq 50); do
    [ -S "$d/cups.sock" ] && break
    sleep 0.1
  done
  if [ ! -S "$d/cups.sock" ] ||
     ! CUPS_SERVER="$d/cups.sock" lpadmin -p PDF -E -v cups-pdf:/ -P "$ppd" >/dev/null 2>&1 ||
     ! CUPS_SERVER="$d/cups.sock" lpadmin -d PDF >/dev/null 2>&1; then
    echo "test.sh: the print service did not start; printing tests are skipped"
    qw_print_stop
    return 0
  fi
  export CUPS_SERVER="$d/cups.sock"
  local home
  home="$(getent passwd "$(id -un)" | cut -d: -f6)"
  export QW_PRINT_PDF_DIR="${home:-$HOME}/PDF"
  echo "test.sh: printer \"PDF\" (CUPS-PDF) writes into $QW_PRINT_PDF_DIR"
}

qw_print_stop() {
  if [ -n "$qw_print_pid" ]; then
    kill "$qw_print_pid" 2>/dev/null || true
    wait "$qw_print_pid" 2>/dev/null || true
    qw_print_pid=""
  fi
  if [ -n "$qw_print_dir" ]; then
    rm -rf "$qw_print_dir"
    qw_print_dir=""
  fi
  unset CUPS_SERVER QW_PRINT_PDF_DIR
}
