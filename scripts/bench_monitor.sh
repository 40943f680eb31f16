#!/bin/bash
# What the monitor costs under Wine beside the stand-in game, its clock
# running so the live labels change as in play:
# - the CPU of the trainer, of the bed's wineserver and of the game, with
#   the monitor alone and with both guards on, and the HP guard's reaction;
# - the wineserver requests per monitor cycle by kind, from a traced run.
# With --against COMMIT, that commit's ravelin.exe is built in a temporary
# clone and both builds are measured, the monitor alone, in one run that
# alternates A B B A A B (A: COMMIT, B: this tree), so the machine's load
# falls on both alike; then the ratios B/A. --rounds N repeats that
# pattern N times, for steadier means on a busy machine.
# Usage: scripts/bench_monitor.sh [--against COMMIT [--rounds N]] [SECONDS] [TRIALS]
#   SECONDS per measured window (30), TRIALS of the guard's reaction (60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
usage='usage: bench_monitor.sh [--against COMMIT [--rounds N]] [SECONDS] [TRIALS]'
against=
rounds=1
if [ "${1:-}" = --against ]; then
  against=$(git rev-parse --verify "${2:?$usage}^{commit}")
  shift 2
  if [ "${1:-}" = --rounds ]; then
    rounds=${2:?$usage}
    shift 2
  fi
fi
seconds=${1:-30}
trials=${2:-60}
trace_seconds=10 # 50 cycles; the trace grows by about 1 MB a second

# The build the Windows tier runs under Wine, and a bed of its own.
source scripts/win64_bed.sh bench-winebed monitor_bench standin ravelin
bench_exe=$build/tests/windows/monitor_bench.exe
tick=$(getconf CLK_TCK)
pfx="$bed/pfx"

windows_path() { echo "Z:${1//\//\\}"; }

# The one Linux process whose command line matches $1 and that runs in this
# bed's prefix (other beds may run the same programs at the same time).
bed_pid() {
  local pid found=
  for pid in $(pgrep -f "$1" || true); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$pfx"; then
      [ -z "$found" ] || { echo "bench: more than one $1 in the bed" >&2; return 1; }
      found=$pid
    fi
  done
  [ -n "$found" ] || { echo "bench: no $1 in the bed" >&2; return 1; }
  echo "$found"
}

# The trainer runs as a copy in the driver's scratch folder; the driver's own
# command line may name the ravelin.exe it copies.
trainer_pattern='ravelin-e2e-[0-9]+-[0-9]+.ravelin\.exe'

# utime + stime of a process, in clock ticks; the fields after the name.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat") || return 1
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<<"$stat"
}

now_ns() { date +%s%N; }

percent() { # ticks, nanoseconds
  awk -v t="$1" -v ns="$2" -v hz="$tick" 'BEGIN { printf "%.2f", 100 * t / hz / (ns / 1e9) }'
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

# Runs the driver (arguments as monitor_bench.exe takes them) and samples
# the trainer, the bed's wineserver and the game at its phase lines (under
# Wine, GetProcessTimes does not report another process's CPU). Prints
# "result NAME TRAINER% SERVER% GAME% SECONDS" per phase; other lines as
# they come.
run_phases() {
  local line trainer server game t0 s0 g0 w0 wall name
  scripts/winebed.sh exec "$bed" "$bench_exe" "$@" |
    while IFS= read -r line; do
      line=${line%$'\r'}
      case "$line" in
      "phase "*" start")
        trainer=$(bed_pid "$trainer_pattern")
        server=$(bed_pid 'wineserver')
        game=$(bed_pid 'standin\.exe')
        t0=$(cpu_ticks "$trainer")
        s0=$(cpu_ticks "$server")
        g0=$(cpu_ticks "$game")
        w0=$(now_ns)
        ;;
      "phase "*" end")
        wall=$(($(now_ns) - w0))
        name=${line#phase }
        name=${name% end}
        echo "result ${name// /_} $(percent $(($(cpu_ticks "$trainer") - t0)) "$wall")" \
          "$(percent $(($(cpu_ticks "$server") - s0)) "$wall")" \
          "$(percent $(($(cpu_ticks "$game") - g0)) "$wall")" \
          "$(awk -v n="$wall" 'BEGIN { printf "%.1f", n / 1e9 }')"
        ;;
      "trainer threads "*) ;;
      *) echo "$line" ;;
      esac
    done
}

# Counts the trainer's wineserver requests per monitor cycle in a trace
# (winebed.sh trace) of one "alone" run, between its phase marks; $2 lists
# the trainer's threads, the window's thread first. Prints "CYCLES
# TRANSFERS SEARCH LABELS REST ALL TEXTS", the kinds per cycle:
# - transfers: open, read or write, close (three per value moved);
# - window search: requests about windows, classes and atoms made off the
#   window's thread (the monitor's);
# - labels: on the window's thread, a label's text and its paint right
#   there (from a set_window_text to the next message), and each WM_PAINT
#   handled (a message whose handling starts with the update region);
# - rest: the others (messages, waits, the posted display, the identity
#   check of the game's process).
count_requests() {
  awk -v threads="$2" '
    BEGIN {
      n = split(threads, t, " ")
      ui = t[1]
      for (i = 1; i <= n; ++i) trainer[t[i]] = 1
    }
    function end_handling(   i, from) {
      if (segs > 1 && (seg[2] == "set_caret_info" || seg[2] == "get_update_region")) {
        labels += segs
      } else {
        from = 0
        for (i = 1; i <= segs; ++i) {
          if (seg[i] != "set_window_text") continue
          ++texts
          if (!from) from = i
        }
        if (from) labels += segs - from + 1
      }
      segs = 0
    }
    index($0, "name=L\"ravelin-bench phase monitor alone start\"") { on = 1; next }
    index($0, "name=L\"ravelin-bench phase monitor alone end\"") { on = 0; next }
    on && /^[0-9a-f]+: [a-z_]+\( / {
      tid = substr($1, 1, length($1) - 1)
      if (!(tid in trainer)) next
      name = $2
      sub(/\(.*/, "", name)
      ++all
      if (name == "read_process_memory" || name == "write_process_memory") ++moved
      if (tid != ui) {
        if (name ~ /window|class|atom/) ++search
        next
      }
      if (name == "get_message") end_handling()
      seg[++segs] = name
    }
    END {
      end_handling()
      cycles = moved / 12
      if (cycles == 0) { print "0 0 0 0 0 0 0"; exit }
      printf "%d %.1f %.1f %.1f %.1f %.1f %.2f\n", cycles, 3 * moved / cycles, search / cycles,
        labels / cycles, (all - 3 * moved - search - labels) / cycles, all / cycles, texts / cycles
    }' "$1"
}

# A traced "alone" run of the trainer $1; prints count_requests' line.
trace_run() {
  local file=$bed/trace-$2.log threads
  scripts/winebed.sh trace "$bed" "$file"
  threads=$(scripts/winebed.sh exec "$bed" "$bench_exe" alone "$trace_seconds" "$1" |
    tr -d '\r' | sed -n 's/^trainer threads //p')
  [ -n "$threads" ] || { echo "bench: the traced run did not start" >&2; return 1; }
  count_requests "$file" "$threads"
}

print_requests() { # header, then one count_requests line per column
  local header=$1
  shift
  awk -v header="$header" '
    BEGIN {
      split("transfers|window search|labels|rest|all", kind, "|")
      n = split(header, h, "|")
    }
    { for (i = 1; i <= 7; ++i) v[NR, i] = $i }
    END {
      printf "wineserver requests per monitor cycle, traced for '"$trace_seconds"' s (%d", v[1, 1]
      for (c = 2; c <= NR; ++c) printf " and %d", v[c, 1]
      printf " cycles; label changes a cycle: %.2f", v[1, 7]
      for (c = 2; c <= NR; ++c) printf " and %.2f", v[c, 7]
      printf "):\n%-15s", ""
      for (c = 1; c <= n; ++c) printf "%14s", h[c]
      printf "\n"
      for (k = 1; k <= 5; ++k) {
        printf "%-15s", kind[k]
        for (c = 1; c <= NR; ++c) printf "%14.1f", v[c, k + 1]
        printf "\n"
      }
    }' < <(printf '%s\n' "$@")
}

echo "machine: $(nproc) cores, load average $(load) at the start"
this_exe=$(windows_path "$root/$build/app/ravelin.exe")

if [ -z "$against" ]; then
  run_phases all "$seconds" "$trials" "$this_exe" | while IFS= read -r line; do
    case "$line" in
    "result "*)
      read -r _ name trainer server game wall <<<"$line"
      printf '%-16s trainer %5s %%, wineserver %5s %%, game %5s %% of one core over %s s\n' \
        "${name//_/ }:" "$trainer" "$server" "$game" "$wall"
      ;;
    *) echo "$line" ;;
    esac
  done
  print_requests "this tree" "$(trace_run "$this_exe" this)"
  echo "load average $(load) at the end"
  exit 0
fi

# The earlier commit's trainer, built as this tree's is.
clone=$(mktemp -d "$root/build/bench-against.XXXXXX")
trap 'rm -rf "$clone"; scripts/winebed.sh down "$bed"' EXIT
git clone --quiet --shared --no-checkout "$root" "$clone/src"
git -C "$clone/src" checkout --quiet --detach "$against"
cmake -S "$clone/src" -B "$clone/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$clone/src/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$clone/build" -j 2 --target ravelin >/dev/null
against_exe=$(windows_path "$clone/build/app/ravelin.exe")
short=$(git rev-parse --short "$against")
here="this tree ($(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . && echo ")" || echo " + changes)")"
echo "A: $short; B: $here; the monitor alone, $seconds s a run"

results=$clone/results
for build_name in $(for _ in $(seq "$rounds"); do echo A B B A A B; done); do
  exe=$this_exe
  [ "$build_name" = A ] && exe=$against_exe
  run_phases alone "$seconds" "$exe" | while IFS= read -r line; do
    case "$line" in
    "result "*)
      read -r _ _ trainer server game wall <<<"$line"
      echo "$build_name $trainer $server $game" >>"$results"
      printf 'run %s: trainer %5s %%, wineserver %5s %%, game %5s %% of one core over %s s\n' \
        "$build_name" "$trainer" "$server" "$game" "$wall"
      ;;
    *) echo "$line" ;;
    esac
  done
done
awk -v a="$short" '
  { n[$1]++; for (i = 2; i <= 4; ++i) sum[$1, i] += $i }
  END {
    printf "%-15s%14s%14s%14s\n", n["A"] " runs each", "trainer %", "wineserver %", "game %"
    printf "%-15s", "A " a
    for (i = 2; i <= 4; ++i) printf "%14.2f", sum["A", i] / n["A"]
    printf "\n%-15s", "B this tree"
    for (i = 2; i <= 4; ++i) printf "%14.2f", sum["B", i] / n["B"]
    printf "\n%-15s", "ratio B/A"
    for (i = 2; i <= 4; ++i) printf "%14.2f", (sum["A", i] > 0 ? sum["B", i] / n["B"] / (sum["A", i] / n["A"]) : 0)
    printf "\n"
  }' "$results"
print_requests "A $short|B this tree" "$(trace_run "$against_exe" A)" "$(trace_run "$this_exe" B)"
echo "load average $(load) at the end"
