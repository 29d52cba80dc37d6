#!/usr/bin/env bash
# Usage: scripts/setup.sh
# Makes a fresh Debian 12 machine ready to build and test: the mingw-w64 cross
# compilers for Win32 and x64, CMake, Ninja, GoogleTest sources, 64-bit and
# 32-bit Wine, Xvfb, and the HTML and RTF readers that check the export
# fixtures (xmllint, unrtf), CUPS with its PDF printer and the PDF readers
# (poppler) for the printing tests, and for the paint benchmark the native
# compiler with the X11 and XTest headers that build its watcher of the peer
# editor, and xprop (the peer itself, `scite`, is installed by hand where
# wanted), and for the C and C++ scanner's check on real code
# (scripts/scan-real-code.sh) universal-ctags and the packages whose files
# it reads (the C and C++ libraries' headers, nlohmann-json, doctest,
# libuv's headers, the MinGW-w64 headers, fmt, spdlog, boost), stress-ng,
# which keeps cores busy for the side-by-side benchmark's busy run, and
# xclip, an X program that holds text on the X clipboard for the paste of
# another desktop program's text.  Installs only what is missing, so a
# second run takes seconds and needs no network.
# 32-bit Wine is installed where the package system takes it; the tests find
# out themselves whether it runs.  The German UTF-8 locale, under which the
# tests run Wine (scripts/test.sh), is made where it is missing: its
# character set is the one in which Wine spells Linux file names and command
# lines, so that without it no name outside ASCII (such as "aΩb.txt") can
# be made, opened or passed to a program.
set -euo pipefail

packages=(cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
          wine wine64 fonts-wine fonts-liberation xvfb xauth googletest
          libxml2-utils unrtf wngerman wamerican cups printer-driver-cups-pdf poppler-utils
          g++ libx11-dev libxtst-dev x11-utils locales
          universal-ctags libc6-dev nlohmann-json3-dev doctest-dev libuv1-dev mingw-w64-common
          libstdc++-12-dev libfmt-dev libspdlog-dev libboost1.74-dev
          stress-ng xclip)
packages32=(wine32:i386 libcups2:i386)

missing_of() {
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

make_test_locale() {
  if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "setup: making the locale de_DE.UTF-8"
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
}

mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing32 < <(missing_of "${packages32[@]}")
if [ ${#missing[@]} -eq 0 ] && [ ${#missing32[@]} -eq 0 ]; then
  make_test_locale
  exit 0
fi
install() {
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

if [ ${#missing32[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  install "${missing[@]}"
fi
if [ ${#missing32[@]} -gt 0 ]; then
  echo "setup: installing ${missing32[*]}"
  install "${missing32[@]}" || echo "setup: ${missing32[*]} could not be installed; only the x64 tests will run"
fi
make_test_locale
