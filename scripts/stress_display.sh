#!/bin/bash
# Stress run of the display, outside CI: the story of the end-to-end test
# FollowsTheGameThroughARunOfBoxes (a run of message boxes, two open at once,
# a second game, the first one's end), repeated. Each run starts its own
# trainer and games. Prints one line per run and the count that passed.
# Usage: scripts/stress_display.sh [runs, default 50]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-50}
# The build the Windows tier runs under Wine, and a bed of its own.
source scripts/win64_bed.sh stress-display-winebed monitor_e2e_test standin ravelin

log="$root/$build/stress_display.log"
: >"$log"
passed=0
for run in $(seq "$runs"); do
  start=$(date +%s)
  if scripts/winebed.sh exec "$bed" "$root/$build/tests/windows/monitor_e2e_test.exe" \
    --gtest_filter='*FollowsTheGameThroughARunOfBoxes*' >>"$log" 2>&1; then
    passed=$((passed + 1))
    echo "run $run: passed ($(($(date +%s) - start)) s)"
  else
    echo "run $run: FAILED ($(($(date +%s) - start)) s); see $log"
  fi
done
echo "stress_display: $passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
