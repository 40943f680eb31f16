#!/bin/bash
# Prints the monitor's figures under Wine with the stand-in game: the
# trainer's CPU use (monitor alone, both guards on) and the HP guard's
# reaction time. Usage: scripts/bench_monitor.sh [seconds per window] [trials]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The build the Windows tier runs under Wine, and a bed of its own.
source scripts/win64_bed.sh bench-winebed monitor_bench standin ravelin

# Under Wine, GetProcessTimes on another process does not report its CPU
# time, so the trainer's Linux process is sampled here (utime + stime, in
# clock ticks) at the phase lines the bench prints.
tick=$(getconf CLK_TCK)
pfx="$bed/pfx"

# The one Linux process whose command line matches $1 and that runs in this
# bed's prefix (other beds may run the same programs at the same time).
bed_pid() {
  local pid found=
  for pid in $(pgrep -f "$1" || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$pfx"; then
      [ -z "$found" ] || { echo "bench: more than one $1 in the bed" >&2; return 1; }
      found=$pid
    fi
  done
  [ -n "$found" ] || { echo "bench: no $1 in the bed" >&2; return 1; }
  echo "$found"
}

# utime + stime of a process; the fields after the parenthesised name.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat") || return 1
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

now_ns() { date +%s%N; }

percent() {  # ticks, nanoseconds
  awk -v t="$1" -v ns="$2" -v hz="$tick" 'BEGIN { printf "%.2f", 100 * t / hz / (ns / 1e9) }'
}

scripts/winebed.sh exec "$bed" "$build/tests/windows/monitor_bench.exe" "${1:-30}" "${2:-60}" |
  while IFS= read -r line; do
    line=${line%$'\r'}
    case "$line" in
    "phase "*" start")
      trainer=$(bed_pid 'ravelin\.exe')
      # The bed's wineserver serves the trainer's cross-process reads; shown apart.
      server=$(bed_pid 'wineserver' || true)
      t0=$(cpu_ticks "$trainer")
      s0=$(cpu_ticks "$server" || echo 0)
      w0=$(now_ns)
      ;;
    "phase "*" end")
      t1=$(cpu_ticks "$trainer")
      s1=$(cpu_ticks "$server" || echo 0)
      wall=$(($(now_ns) - w0))
      name=${line#phase }
      name=${name% end}
      printf 'trainer CPU, %-16s %5s %% of one core over %.1f s (wineserver of the bed: %s %%)\n' \
        "$name:" "$(percent $((t1 - t0)) "$wall")" "$(awk -v n="$wall" 'BEGIN { print n / 1e9 }')" \
        "$(percent $((s1 - s0)) "$wall")"
      ;;
    *) echo "$line" ;;
    esac
  done
