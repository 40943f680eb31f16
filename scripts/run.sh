#!/bin/bash
# Builds Ravelin and opens it beside the stand-in game under Wine.
#   scripts/run.sh [STAND-IN OPTIONS...]     for example: scripts/run.sh --set=2
#   scripts/run.sh --guest                   the players' i686 build in the emulated guest
# With a display, both stay open until Ravelin is closed. Without one, they
# run on a private Xvfb for a while, a screenshot is saved, and both end.
# --guest always works that way: the i686 Release build runs, as 32-bit
# programs in a 64-bit Wine prefix, inside the 32-bit-capable guest of
# tests/guest32 (built on first use), and its screen is saved.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${1:-}" = --guest ]; then
  scripts/setup.sh
  cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/win --target ravelin standin
  exec tests/guest32/run.sh shot build/win "$root/build/win/guest-screenshot.png"
fi
build=build/win
run=$build/run
bed=$build/run-bed

if ! command -v wine >/dev/null; then
  scripts/setup.sh
fi
# The i686 build is what players run, and only its stand-in runs the game's
# 32-bit code at the patch sites. Where Wine runs no 32-bit programs, the
# 64-bit build shows everything else.
if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
  toolchain=cmake/mingw-i686.cmake
elif [ -f cmake/mingw-x86_64.cmake ]; then
  toolchain=cmake/mingw-x86_64.cmake
  build=build/win64
  run=$build/run
  bed=$build/run-bed
  echo "run: no 32-bit Wine here; the 64-bit build runs (its stand-in interprets the 32-bit site code)"
else
  toolchain=cmake/mingw-i686.cmake
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=$toolchain >/dev/null
cmake --build "$build" --target ravelin standin

# Ravelin writes its skin library next to itself: run a copy in a folder of its own.
mkdir -p "$run"
cp "$build/app/ravelin.exe" "$build/standin/standin.exe" "$run/"

headless=
[ -z "${DISPLAY:-}" ] && headless=1
scripts/winebed.sh up "$bed"
cleanup() { scripts/winebed.sh down "$bed"; }
trap cleanup EXIT
DISPLAY=$(cat "$bed/display")
export DISPLAY

(cd "$run" && exec "$root/scripts/winebed.sh" exec "$root/$bed" standin.exe --at=0,0 "$@") &
game=$!
(cd "$run" && exec "$root/scripts/winebed.sh" exec "$root/$bed" ravelin.exe) &
trainer=$!

# Wait (with a deadline) until both windows are on the screen, then give the
# trainer a few monitor cycles to show the game's values.
for _ in $(seq 120); do
  kill -0 "$game" 2>/dev/null || { echo "run: the stand-in game ended early" >&2; exit 1; }
  kill -0 "$trainer" 2>/dev/null || { echo "run: ravelin.exe ended early" >&2; exit 1; }
  tree=$(xwininfo -display "$DISPLAY" -root -tree 2>/dev/null || true)
  if grep -q "Stand-in game" <<<"$tree" && grep -q "Ravelin" <<<"$tree"; then break; fi
  sleep 1
done
sleep "${RUN_SETTLE_SECONDS:-5}"

shot=$root/$run/screenshot.png
import -display "$DISPLAY" -window root "$shot"
echo "run: screenshot of both windows saved to $shot"

if [ -n "$headless" ]; then
  kill "$trainer" "$game" 2>/dev/null || true
else
  echo "run: close Ravelin to end"
  wait "$trainer" || true
  kill "$game" 2>/dev/null || true
fi
