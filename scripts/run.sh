#!/bin/bash
# Builds Ravelin and opens it beside the stand-in game under Wine.
#   scripts/run.sh [STAND-IN OPTIONS...]     for example: scripts/run.sh --set=2
# With a display, both stay open until Ravelin is closed. Without one, they
# run on a private Xvfb for a while, a screenshot is saved, and both end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/win
run=$build/run
bed=$build/run-bed

if ! command -v i686-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
  scripts/setup.sh
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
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

(cd "$run" && exec "$root/scripts/winebed.sh" exec "$root/$bed" standin.exe --at=470,40 "$@") &
game=$!
(cd "$run" && exec "$root/scripts/winebed.sh" exec "$root/$bed" ravelin.exe) &
trainer=$!

# Both windows are up when both programs have drawn into the virtual desktop;
# X does not see Wine's windows inside it, so wait for the processes to settle.
for _ in $(seq 60); do
  sleep 1
  kill -0 "$game" 2>/dev/null || { echo "run: the stand-in game ended early" >&2; exit 1; }
  kill -0 "$trainer" 2>/dev/null || { echo "run: ravelin.exe ended early" >&2; exit 1; }
  if scripts/winebed.sh exec "$bed" cmd /c tasklist 2>/dev/null | grep -qi ravelin.exe; then
    break
  fi
done
sleep "${RUN_SETTLE_SECONDS:-15}"  # a few monitor cycles, so the trainer shows the game's values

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
