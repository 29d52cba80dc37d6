#!/usr/bin/env bash
# Usage: scripts/setup.sh
# Makes a fresh Debian 12 machine ready to build and test: the mingw-w64 cross
# compiler, CMake, Ninja, GoogleTest sources, 32-bit Wine and Xvfb.  Installs
# only what is missing, so a second run takes seconds and needs no network.
set -euo pipefail

packages=(cmake ninja-build g++-mingw-w64-i686 wine wine32:i386 fonts-wine fonts-liberation
          xvfb xauth googletest)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
