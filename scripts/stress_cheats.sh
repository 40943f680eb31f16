#!/bin/bash
# Stress run of the cheat switches, outside CI: the random patch toggling of
# the cheats end-to-end test, for as many toggles per edition set as asked,
# while the stand-in's own thread runs its sites flat out. Prints per set:
# toggles, switched on, switched off, refused, game crashes (must be 0), and
# the median time a switch takes after Yes (on) and after the click (off).
# Usage: scripts/stress_cheats.sh [toggles per edition set, default 500]
#        scripts/stress_cheats.sh --guest [toggles]   the i686 build, in the
#          emulated guest of tests/guest32, where the sites run natively
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ "${1:-}" = --guest ]; then
  source tests/guest32/guest.conf
  cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DRAVELIN_WINE_TESTS=ON \
    -DRAVELIN_DEADLINE_SCALE="$GUEST_DEADLINE_SCALE" >/dev/null
  cmake --build build/win -j 2 --target cheats_e2e_test standin ravelin
  exec tests/guest32/run.sh stress build/win "${2:-500}"
fi
toggles=${1:-500}
# The build the Windows tier runs under Wine, and a bed of its own.
source scripts/win64_bed.sh stress-winebed cheats_e2e_test standin ravelin

log="$root/$build/stress_cheats.log"
status=0
RAVELIN_STRESS_TOGGLES=$toggles scripts/winebed.sh exec "$bed" \
  "$root/$build/tests/windows/cheats_e2e_test.exe" --gtest_filter='*SurvivesRandomSwitching*' \
  >"$log" 2>&1 || status=$?
grep -E '^set [0-9]+:|^\[  (PASSED|FAILED) ' "$log" || true
[ "$status" -eq 0 ] || echo "stress: the run failed (exit $status); see $log" >&2
exit "$status"
