#!/bin/bash
# Stress run of the cheat switches, outside CI: the random patch toggling of
# the cheats end-to-end test, for as many toggles per edition set as asked,
# while the stand-in's own thread runs its sites flat out. Prints per set:
# toggles, switched on, switched off, refused, game crashes (must be 0), and
# the median time a switch takes after Yes (on) and after the click (off).
# Usage: scripts/stress_cheats.sh [toggles per edition set, default 500]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
toggles=${1:-500}
# The build the Windows tier runs under Wine.
build=build/win64
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 2 --target cheats_e2e_test standin ravelin
bed="$root/$build/stress-winebed"
scripts/winebed.sh up "$bed"
trap 'scripts/winebed.sh down "$bed"' EXIT

log="$root/$build/stress_cheats.log"
status=0
RAVELIN_STRESS_TOGGLES=$toggles scripts/winebed.sh exec "$bed" \
  "$root/$build/tests/windows/cheats_e2e_test.exe" --gtest_filter='*SurvivesRandomSwitching*' \
  >"$log" 2>&1 || status=$?
grep -E '^set [0-9]+:|^\[  (PASSED|FAILED) ' "$log" || true
[ "$status" -eq 0 ] || echo "stress: the run failed (exit $status); see $log" >&2
exit "$status"
