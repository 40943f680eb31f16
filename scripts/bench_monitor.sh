#!/bin/bash
# Prints the monitor's figures under Wine with the stand-in game: the
# trainer's CPU use (monitor alone, both guards on) and the HP guard's
# reaction time. Usage: scripts/bench_monitor.sh [seconds per window] [trials]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The build the Windows tier runs under Wine.
build=build/win64
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 2 --target monitor_bench standin ravelin
bed="$root/$build/bench-winebed"
scripts/winebed.sh up "$bed"
trap 'scripts/winebed.sh down "$bed"' EXIT
scripts/winebed.sh exec "$bed" "$build/tests/windows/monitor_bench.exe" "${1:-30}" "${2:-60}"
