#!/bin/bash
# Installs what a fresh Debian 12 needs to build and test Ravelin. Idempotent:
# does nothing when every package is already there.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev clang-format
  # lld-link and llvm-dlltool: the program with a delay-loaded import that
  # scripts/check-pe.sh must refuse (app/CMakeLists.txt)
  lld llvm
  # the Win32 thread model builds Ravelin; the posix one, the commits before
  # it (the released 1.2.0.0 that scripts/release.sh --check rebuilds, and
  # scripts/bench_monitor.sh --against)
  mingw-w64 g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-win32 gcc-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  wine wine64 xvfb xauth x11-utils xdotool imagemagick
  fonts-arphic-ukai fonts-arphic-uming python3 file git
  # the release zip's players' guide, as one HTML file (the zip itself is
  # written by python3's zipfile)
  pandoc
  # the emulated 32-bit-capable guest of tests/guest32
  qemu-system-x86 qemu-utils debootstrap e2fsprogs
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

