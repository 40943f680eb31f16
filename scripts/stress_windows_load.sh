#!/bin/bash
# The Windows tier under load, outside CI: every core kept busy by a spin
# loop (as when the guest is built beside the tier), and the tier run again
# and again. Prints one line per run with its time, and the count that passed.
# Usage: scripts/stress_windows_load.sh [runs, default 30] [ctest -R regex | known]
#   e.g. scripts/stress_windows_load.sh 30 skin_engine_test
# "known" runs the entries that have failed under load before, each a fault
# found and mended this way: the first check after a change near them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-30}
regex=${2:-}
known=(
  skin_engine_test # lost its click on the minimise button (eeaf3bf)
  monitor_e2e_test # took the first game's stale label for the second game's
  switch_keys_e2e_test # took a second press for a repeat: the release check had not run (6408a1d)
)
if [ "$regex" = known ]; then
  regex=$(IFS='|' && echo "^(${known[*]})\$")
fi
build=build/win64
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 2

# One spin loop per core, in a process group of their own, ended on exit;
# each also ends by itself once this script is gone, however it ended.
setsid bash -c "for _ in \$(seq $(nproc)); do (while kill -0 $$ 2>/dev/null; do :; done) & done; wait" \
  </dev/null >/dev/null 2>&1 &
spin=$!
tier=
# Cut short, the tier running is ended and its fixtures (the Wine bed, the
# locked and the linked folders) are taken down, so the build folder can be
# removed again.
stop() {
  kill -- -"$spin" 2>/dev/null || true
  if [ -n "$tier" ] && kill -0 "$tier" 2>/dev/null; then
    kill "$tier" 2>/dev/null || true
    wait "$tier" 2>/dev/null || true
    ctest --test-dir "$build" -R '_down$' >/dev/null 2>&1 || true
  fi
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

log="$root/$build/stress_windows_load.log"
: >"$log"
args=(--test-dir "$build" --output-on-failure)
[ -n "$regex" ] && args+=(-R "$regex")
passed=0
for run in $(seq "$runs"); do
  start=$(date +%s)
  status=0
  ctest "${args[@]}" >"$log.run" 2>&1 &
  tier=$!
  wait "$tier" || status=$?
  tier=
  { echo "== run $run"; cat "$log.run"; } >>"$log"
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    echo "run $run: passed ($(($(date +%s) - start)) s)"
  else
    failed=$(sed -n '/The following tests FAILED/,$p' "$log.run" | awk '/ - /{print $3}' | tr '\n' ' ')
    echo "run $run: FAILED ($(($(date +%s) - start)) s): ${failed}see $log"
  fi
done
rm -f "$log.run"
echo "stress_windows_load: $passed passed, $((runs - passed)) failed, of $runs runs" \
  "with $(nproc) cores kept busy"
[ "$passed" -eq "$runs" ]
