#!/bin/bash
# What the monitor costs under Wine beside the stand-in game, in three
# cases: the game's clock running (the live labels change as in play) with
# the monitor alone, the game paused with the monitor alone, and the clock
# running with both guards on:
# - the CPU of the trainer, of the bed's wineserver and of the game;
# - the HP guard's reaction and the time a toggle of a box takes;
# - the wineserver requests per monitor cycle of each of the trainer's
#   threads by request name, from a traced run.
# With --against COMMIT, that commit's ravelin.exe is built in a temporary
# clone and both builds are measured in one run: the three cases in runs
# that alternate A B B A A B (A: COMMIT, B: this tree), so the machine's
# load falls on both alike, the reaction and the toggle of each, and a
# traced run of each; then a table side by side with the ratios B/A.
# --rounds N repeats the pattern N times, for steadier means on a busy
# machine.
# Usage: scripts/bench_monitor.sh [--against COMMIT [--rounds N]] [SECONDS] [TRIALS]
#   SECONDS per measured window (30), TRIALS of the guard's reaction (60)
# (20 toggles follow the reaction).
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

# The trainer's wineserver requests per monitor cycle by request name, per
# thread, in a trace (winebed.sh trace) of one "cases" run, between each
# case's phase marks; $2 lists the trainer's threads, the window's thread
# first. Cycles are the monitor's reads over twelve. Prints lines
#   cycles CASE N
#   req CASE THREAD NAME PER_CYCLE
# with CASE one of alone, paused, guards and THREAD "window" (the window's
# thread), "monitor" (the one that reads the game) or another thread's id.
count_requests() {
  awk -v threads="$2" '
    BEGIN {
      n = split(threads, t, " ")
      ui = t[1]
      for (i = 1; i <= n; ++i) trainer[t[i]] = 1
      split("monitor alone|game paused|both guards on", phase, "|")
      split("alone|paused|guards", key, "|")
    }
    {
      for (p = 1; p <= 3; ++p) {
        if (index($0, "name=L\"ravelin-bench phase " phase[p] " start\"")) { on = key[p]; next }
        if (index($0, "name=L\"ravelin-bench phase " phase[p] " end\"")) { on = ""; next }
      }
    }
    on != "" && /^[0-9a-f]+: [a-z_]+\( / {
      tid = substr($1, 1, length($1) - 1)
      if (!(tid in trainer)) next
      name = $2
      sub(/\(.*/, "", name)
      count[on, tid, name]++
      seen[on, tid] = 1
      names[name] = 1
      if (name == "read_process_memory") reads[on, tid]++
    }
    END {
      for (p = 1; p <= 3; ++p) {
        c = key[p]
        monitor = ""
        best = 0
        for (i = 1; i <= n; ++i) if (reads[c, t[i]] > best) { best = reads[c, t[i]]; monitor = t[i] }
        cycles = best / 12
        printf "cycles %s %d\n", c, cycles
        if (cycles == 0) continue
        for (i = 1; i <= n; ++i) {
          if (!((c, t[i]) in seen)) continue
          role = t[i] == ui ? "window" : t[i] == monitor ? "monitor" : t[i]
          for (name in names) {
            if ((c, t[i], name) in count) printf "req %s %s %s %.2f\n", c, role, name, count[c, t[i], name] / cycles
          }
        }
      }
    }' "$1"
}

# A traced "cases" run of the trainer $1 ($2 names the trace); prints
# count_requests' lines.
trace_run() {
  local file=$bed/trace-$2.log threads
  scripts/winebed.sh trace "$bed" "$file"
  threads=$(scripts/winebed.sh exec "$bed" "$bench_exe" cases "$trace_seconds" "$1" |
    tr -d '\r' | sed -n 's/^trainer threads //p')
  [ -n "$threads" ] || { echo "bench: the traced run did not start" >&2; return 1; }
  count_requests "$file" "$threads"
  rm -f "$file"
}

# The histograms of one or more builds: arguments LABEL FILE (count_requests'
# output) in pairs. Per case and build, each thread's requests per cycle by
# name, then a table of the totals, case by build.
print_requests() {
  local label file
  local -a labels=() files=()
  while [ $# -gt 0 ]; do
    labels+=("$1")
    files+=("$2")
    shift 2
  done
  for i in "${!labels[@]}"; do
    awk -v label="${labels[$i]}" -v secs="$trace_seconds" '
      $1 == "cycles" { cycles[$2] = $3; next }
      $1 == "req" { v[$2, $3] = v[$2, $3] sprintf(" %s %.2f,", $4, $5); tot[$2, $3] += $5; all[$2] += $5; roles[$2] = roles[$2] " " $3 }
      END {
        split("alone|paused|guards", c, "|")
        split("game running, monitor alone|game paused, monitor alone|game running, both guards on", d, "|")
        for (k = 1; k <= 3; ++k) {
          printf "%s, %s: wineserver requests per cycle by name (%d cycles traced in %d s)\n", label, d[k], cycles[c[k]], secs
          n = split(roles[c[k]], r, " ")
          delete done
          for (j = 1; j <= n; ++j) {
            if (r[j] in done) continue
            done[r[j]] = 1
            line = v[c[k], r[j]]
            sub(/,$/, "", line)
            printf "  %-8s %6.2f:%s\n", r[j], tot[c[k], r[j]], line
          }
          printf "  %-8s %6.2f\n", "all", all[c[k]]
        }
      }' "${files[$i]}"
  done
  printf '%-34s' "requests per cycle"
  for label in "${labels[@]}"; do printf '%16s' "$label"; done
  printf '\n'
  for c in alone paused guards; do
    case $c in
    alone) printf '%-34s' "game running, monitor alone" ;;
    paused) printf '%-34s' "game paused, monitor alone" ;;
    guards) printf '%-34s' "game running, both guards on" ;;
    esac
    for file in "${files[@]}"; do
      awk -v c="$c" '$1 == "req" && $2 == c { s += $5 } END { printf "%16.1f", s }' "$file"
    done
    printf '\n'
  done
}

echo "machine: $(nproc) cores, load average $(load) at the start"
this_exe=$(windows_path "$root/$build/app/ravelin.exe")
counts=$(mktemp -d)
trap 'rm -rf "$counts"; scripts/winebed.sh down "$bed"' EXIT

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
  trace_run "$this_exe" this >"$counts/this"
  print_requests "this tree" "$counts/this"
  echo "load average $(load) at the end"
  exit 0
fi

# The earlier commit's trainer, built as this tree's is.
clone=$(mktemp -d "$root/build/bench-against.XXXXXX")
trap 'rm -rf "$clone" "$counts"; scripts/winebed.sh down "$bed"' EXIT
git clone --quiet --shared --no-checkout "$root" "$clone/src"
git -C "$clone/src" checkout --quiet --detach "$against"
cmake -S "$clone/src" -B "$clone/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$clone/src/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$clone/build" -j 2 --target ravelin >/dev/null
against_exe=$(windows_path "$clone/build/app/ravelin.exe")
short=$(git rev-parse --short "$against")
here="this tree ($(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . && echo ")" || echo " + changes)")"
echo "A: $short; B: $here; the three cases, $seconds s each a run"

# CPU: the three cases per run, runs alternating A B B A A B.
results=$clone/results
for build_name in $(for _ in $(seq "$rounds"); do echo A B B A A B; done); do
  exe=$this_exe
  [ "$build_name" = A ] && exe=$against_exe
  run_phases cases "$seconds" "$exe" | while IFS= read -r line; do
    case "$line" in
    "result "*)
      read -r _ name trainer server game wall <<<"$line"
      echo "$build_name $name $trainer $server $game" >>"$results"
      printf 'run %s, %-15s trainer %5s %%, wineserver %5s %%, game %5s %% of one core over %s s\n' \
        "$build_name" "${name//_/ }:" "$trainer" "$server" "$game" "$wall"
      ;;
    *) echo "$line" ;;
    esac
  done
done

# The guard's reaction and the toggle, A then B.
for build_name in A B; do
  exe=$this_exe
  [ "$build_name" = A ] && exe=$against_exe
  scripts/winebed.sh exec "$bed" "$bench_exe" react "$trials" "$exe" | tr -d '\r' |
    sed -n 's/^\(guard reaction\|toggle\)/'"$build_name"': \1/p' | tee -a "$clone/react"
done

trace_run "$against_exe" A >"$counts/A"
trace_run "$this_exe" B >"$counts/B"
print_requests "A $short" "$counts/A" "B this tree" "$counts/B"

echo
echo "side by side, A $short and B $here ($rounds round(s) of A B B A A B, $seconds s a case):"
printf '%-30s%12s%12s%8s%12s%12s%8s%10s%10s\n' "" "trainer A" "trainer B" "B/A" \
  "server A" "server B" "B/A" "req. A" "req. B"
for c in monitor_alone game_paused both_guards_on; do
  key=$c
  case $c in
  monitor_alone) key=alone label="game running, monitor alone" ;;
  game_paused) key=paused label="game paused, monitor alone" ;;
  both_guards_on) key=guards label="game running, both guards on" ;;
  esac
  reqa=$(awk -v c="$key" '$1 == "req" && $2 == c { s += $5 } END { printf "%.1f", s }' "$counts/A")
  reqb=$(awk -v c="$key" '$1 == "req" && $2 == c { s += $5 } END { printf "%.1f", s }' "$counts/B")
  awk -v c="$c" -v label="$label" -v ra="$reqa" -v rb="$reqb" '
    $2 == c { n[$1]++; t[$1] += $3; s[$1] += $4 }
    END {
      ta = n["A"] ? t["A"] / n["A"] : 0; tb = n["B"] ? t["B"] / n["B"] : 0
      sa = n["A"] ? s["A"] / n["A"] : 0; sb = n["B"] ? s["B"] / n["B"] : 0
      rt = ta > 0 ? tb / ta : 0
      rs = sa > 0 ? sb / sa : 0
      printf "%-30s%11.2f%%%11.2f%%%8.2f%11.2f%%%11.2f%%%8.2f%10s%10s\n", label, ta, tb, rt, sa, sb,
        rs, ra, rb
    }' "$results"
done
cat "$clone/react"
echo "load average $(load) at the end"
