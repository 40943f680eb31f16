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
# traced run of each; then a table side by side with the ratios B/A. Each
# run first measures the game alone, running and paused, so the wineserver's
# CPU can also be shown less what the game alone costs it.
# --rounds N repeats the pattern N times, for steadier means on a busy
# machine.
# --paired measures the monitor alone only (the game running, then paused),
# each run in PAIRS pairs of windows of SECONDS: the trainer at work, then
# its process stopped. What the server spends beside the trainer (the game,
# the desktop) drifts and bursts from one window to the next by more than
# the trainer costs it; taken less the window right after, pair by pair,
# the trainer's share is steady enough to compare builds by.
# Usage: scripts/bench_monitor.sh [--against COMMIT [--rounds N] [--paired]]
#                                 [SECONDS] [TRIALS|PAIRS]
#   SECONDS per measured window (30; 10 paired), TRIALS of the guard's
#   reaction (60; 20 toggles follow it), PAIRS of windows a case (8).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
usage='usage: bench_monitor.sh [--against COMMIT [--rounds N] [--paired]] [SECONDS] [TRIALS|PAIRS]'
against=
rounds=1
paired=
while [ $# -gt 0 ]; do
  case $1 in
  --against) against=$(git rev-parse --verify "${2:?$usage}^{commit}") && shift 2 ;;
  --rounds) rounds=${2:?$usage} && shift 2 ;;
  --paired) paired=1 && shift ;;
  --*) echo "$usage" >&2 && exit 2 ;;
  *) break ;;
  esac
done
if [ -z "$against" ] && { [ -n "$paired" ] || [ "$rounds" != 1 ]; }; then
  echo "$usage (--rounds and --paired need --against)" >&2
  exit 2
fi
seconds=${1:-$([ -n "$paired" ] && echo 10 || echo 30)}
trials=${2:-$([ -n "$paired" ] && echo 8 || echo 60)}
trace_seconds=10 # 50 cycles; the trace grows by about 1 MB a second

# The build the Windows tier runs under Wine, and a bed of its own.
source scripts/win64_bed.sh bench-winebed monitor_bench standin ravelin
bench_exe=$build/tests/windows/monitor_bench.exe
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

# CPU time of a process, in nanoseconds: the run time the scheduler keeps
# for each of its threads (/proc/PID/task/*/schedstat), summed. Clock ticks
# (/proc/PID/stat) are 10 ms, and at half a percent of a core a 30 s window
# holds only 15 of them. A thread that ends inside a window would take its
# time away; none of the three processes ends one there.
cpu_ns() {
  local file run sum=0
  for file in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$file" 2>/dev/null || continue
    sum=$((sum + run))
  done
  echo "$sum"
}

# The same of the process's main thread alone.
thread_ns() {
  local run
  read -r run _ <"/proc/$1/task/$1/schedstat"
  echo "$run"
}

now_ns() { date +%s%N; }

percent() { # CPU nanoseconds, wall nanoseconds
  awk -v t="$1" -v ns="$2" 'BEGIN { printf "%.3f", 100 * t / ns }'
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

# Runs the driver (arguments as monitor_bench.exe takes them) and samples
# the trainer, the bed's wineserver and the game at its phase lines (under
# Wine, GetProcessTimes does not report another process's CPU). Prints
# "result NAME TRAINER% SERVER% GAME% SECONDS WINDOW%" per phase, WINDOW%
# the trainer's main thread (the window's; the rest is the monitor's and
# the guards'), the trainer's figures 0 in the phases of the game alone;
# other lines as they come.
run_phases() {
  local line trainer server game t0 t1 u0 u1 s0 g0 w0 wall name
  scripts/winebed.sh exec "$bed" "$bench_exe" "$@" |
    while IFS= read -r line; do
      line=${line%$'\r'}
      case "$line" in
      "phase "*" start")
        trainer=
        case "$line" in
        "phase game alone"*) ;;
        *) trainer=$(bed_pid "$trainer_pattern") ;;
        esac
        server=$(bed_pid 'wineserver')
        game=$(bed_pid 'standin\.exe')
        # The paired windows' baseline: the trainer's process held still
        # (SIGSTOP; nothing of it runs, nothing of it is asked of the server).
        case "$line" in
        "phase trainer stopped"*) kill -STOP "$trainer" ;;
        esac
        t0=0 u0=0
        [ -z "$trainer" ] || t0=$(cpu_ns "$trainer") u0=$(thread_ns "$trainer")
        s0=$(cpu_ns "$server")
        g0=$(cpu_ns "$game")
        w0=$(now_ns)
        ;;
      "phase "*" end")
        wall=$(($(now_ns) - w0))
        name=${line#phase }
        name=${name% end}
        t1=0 u1=0
        [ -z "$trainer" ] || t1=$(cpu_ns "$trainer") u1=$(thread_ns "$trainer")
        echo "result ${name// /_} $(percent $((t1 - t0)) "$wall")" \
          "$(percent $(($(cpu_ns "$server") - s0)) "$wall")" \
          "$(percent $(($(cpu_ns "$game") - g0)) "$wall")" \
          "$(awk -v n="$wall" 'BEGIN { printf "%.1f", n / 1e9 }')" \
          "$(percent $((u1 - u0)) "$wall")"
        case "$line" in
        "phase trainer stopped"*) kill -CONT "$trainer" ;;
        esac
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
      read -r _ name trainer server game wall window <<<"$line"
      printf '%-19s trainer %6s %% (window %6s %%), wineserver %6s %%, game %6s %% of one core over %s s\n' \
        "${name//_/ }:" "$trainer" "$window" "$server" "$game" "$wall"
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
# The values of column $4 in file $1 where the build is $2 (any build when
# empty) and the case $3: their median, and their mean.
median() {
  awk -v b="$2" -v c="$3" -v k="$4" '($1 == b || b == "") && $2 == c { print $k }' "$1" |
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
mean() {
  awk -v b="$2" -v c="$3" -v k="$4" '($1 == b || b == "") && $2 == c { s += $k; n++ } END { print n ? s / n : 0 }' "$1"
}

# Runs the driver (its mode and arguments, the trainer added last) for each
# build, alternating A B B A A B $rounds times; appends a line
# "BUILD CASE TRAINER% SERVER% GAME% WINDOW%" per phase to $results.
results=$clone/results
alternate_runs() {
  local build_name exe line name trainer server game wall window
  for build_name in $(for _ in $(seq "$rounds"); do echo A B B A A B; done); do
    exe=$this_exe
    [ "$build_name" = A ] && exe=$against_exe
    run_phases "$@" "$exe" | while IFS= read -r line; do
      case "$line" in
      "result "*)
        read -r _ name trainer server game wall window <<<"$line"
        echo "$build_name $name $trainer $server $game $window" >>"$results"
        printf 'run %s, %-24s trainer %6s %% (window %6s %%), wineserver %6s %%, game %6s %% of one core over %s s\n' \
          "$build_name" "${name//_/ }:" "$trainer" "$window" "$server" "$game" "$wall"
        ;;
      *) echo "$line" ;;
      esac
    done
  done
}

if [ -n "$paired" ]; then
  echo "A: $short; B: $here; $trials pairs of $seconds s a case and run"
  alternate_runs paired "$seconds" "$trials"
  # Each window of the trainer at work is paired with the stopped window
  # that follows it; the server's share is the difference of the two.
  # Lines "BUILD STATE TRAINER% WINDOW% SHARE% BESIDE%".
  pairs=$clone/pairs
  awk '
    $2 ~ /^trainer_on_/ { on[$1] = $0; next }
    $2 ~ /^trainer_stopped_/ && on[$1] != "" {
      split(on[$1], o, " ")
      on[$1] = ""
      state = $2
      sub(/^trainer_stopped_/, "", state)
      print $1, state, o[3], o[6], o[4] - $4, $4
    }' "$results" >"$pairs"
  echo
  echo "paired windows, A $short and B $here ($rounds round(s) of A B B A A B, $trials pairs" \
    "of $seconds s a case and run); medians over the pairs, means in brackets:"
  for state in running paused; do
    echo "game $state, monitor alone ($(grep -c "^A $state " "$pairs") pairs A," \
      "$(grep -c "^B $state " "$pairs") B):"
    for column in 3 4 5 6; do
      case $column in
      3) name="the trainer" ;;
      4) name="its window's thread" ;;
      5) name="the server's share" ;;
      6) name="the server beside" ;;
      esac
      awk -v name="$name" -v ma="$(median "$pairs" A $state $column)" \
        -v mb="$(median "$pairs" B $state $column)" -v na="$(mean "$pairs" A $state $column)" \
        -v nb="$(mean "$pairs" B $state $column)" 'BEGIN {
          r = ma > 0 ? mb / ma : 0
          printf "  %-22s A %7.3f%% (%.3f)     B %7.3f%% (%.3f)     B/A %.2f\n", name, ma, na, mb, nb, r
        }'
    done
  done
  echo "load average $(load) at the end"
  exit 0
fi

echo "A: $short; B: $here; the three cases, $seconds s each a run"
# CPU: the three cases per run.
alternate_runs cases "$seconds"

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

# A case of the results file: its key in the traced counts, its label, and
# the phase of the game alone that its wineserver figure is taken less.
case_of() {
  base=game_alone
  case $1 in
  monitor_alone) key=alone label="game running, monitor alone" ;;
  game_paused) key=paused label="game paused, monitor alone" base=game_alone_paused ;;
  both_guards_on) key=guards label="game running, both guards on" ;;
  esac
}

echo
echo "side by side, A $short and B $here ($rounds round(s) of A B B A A B, $seconds s a case):"
# "less the game alone": the wineserver's CPU less its mean over the phases
# of the game alone (running, or paused for the paused case) of every run,
# A's and B's alike: what the trainer costs the server.
printf '%-30s%10s%10s%7s%10s%10s%7s%10s%10s%7s%8s%8s\n' "" "trainer A" "trainer B" "B/A" \
  "server A" "server B" "B/A" "less game" "alone" "B/A" "req. A" "req. B"
for c in monitor_alone game_paused both_guards_on; do
  case_of "$c"
  reqa=$(awk -v c="$key" '$1 == "req" && $2 == c { s += $5 } END { printf "%.1f", s }' "$counts/A")
  reqb=$(awk -v c="$key" '$1 == "req" && $2 == c { s += $5 } END { printf "%.1f", s }' "$counts/B")
  awk -v c="$c" -v base="$base" -v label="$label" -v ra="$reqa" -v rb="$reqb" '
    $2 == c { n[$1]++; t[$1] += $3; s[$1] += $4; w[$1] += $6 }
    $2 == base { nb++; b += $4 }
    END {
      ta = n["A"] ? t["A"] / n["A"] : 0; tb = n["B"] ? t["B"] / n["B"] : 0
      sa = n["A"] ? s["A"] / n["A"] : 0; sb = n["B"] ? s["B"] / n["B"] : 0
      g = nb ? b / nb : 0
      rt = ta > 0 ? tb / ta : 0
      rs = sa > 0 ? sb / sa : 0
      rg = sa - g > 0 ? (sb - g) / (sa - g) : 0
      printf "%-30s%9.3f%%%9.3f%%%7.2f%9.3f%%%9.3f%%%7.2f%9.3f%%%9.3f%%%7.2f%8s%8s\n", label, ta, tb,
        rt, sa, sb, rs, sa - g, sb - g, rg, ra, rb
    }' "$results"
done
# The same by medians: a burst of the server's other work (the desktop's,
# the game's) falls in one window, and a median of several keeps it out.
printf '%-30s%10s%10s%7s%10s%10s%7s%10s%10s%7s\n' "medians" "trainer A" "trainer B" "B/A" \
  "server A" "server B" "B/A" "less game" "alone" "B/A"
for c in monitor_alone game_paused both_guards_on; do
  case_of "$c"
  awk -v label="$label" -v ta="$(median "$results" A $c 3)" -v tb="$(median "$results" B $c 3)" \
    -v sa="$(median "$results" A $c 4)" -v sb="$(median "$results" B $c 4)" \
    -v g="$(median "$results" "" $base 4)" 'BEGIN {
      rt = ta > 0 ? tb / ta : 0
      rs = sa > 0 ? sb / sa : 0
      rg = sa - g > 0 ? (sb - g) / (sa - g) : 0
      printf "%-30s%9.3f%%%9.3f%%%7.2f%9.3f%%%9.3f%%%7.2f%9.3f%%%9.3f%%%7.2f\n", label, ta, tb,
        rt, sa, sb, rs, sa - g, sb - g, rg
    }'
done
printf '%-30s%10s%10s%7s%10s%10s%7s\n' "the trainer by thread" "window A" "window B" "B/A" \
  "others A" "others B" "B/A"
for c in monitor_alone game_paused both_guards_on; do
  case_of "$c"
  awk -v c="$c" -v label="$label" '
    $2 == c { n[$1]++; t[$1] += $3; w[$1] += $6 }
    END {
      wa = n["A"] ? w["A"] / n["A"] : 0; wb = n["B"] ? w["B"] / n["B"] : 0
      oa = n["A"] ? t["A"] / n["A"] - wa : 0; ob = n["B"] ? t["B"] / n["B"] - wb : 0
      rw = wa > 0 ? wb / wa : 0
      ro = oa > 0 ? ob / oa : 0
      printf "%-30s%9.3f%%%9.3f%%%7.2f%9.3f%%%9.3f%%%7.2f\n", label, wa, wb, rw, oa, ob, ro
    }' "$results"
done
awk '$2 == "game_alone" || $2 == "game_alone_paused" { n[$2]++; s[$2] += $4 }
  END { printf "wineserver with the game alone: running %.3f %%, paused %.3f %% (%d runs)\n",
    s["game_alone"] / n["game_alone"], s["game_alone_paused"] / n["game_alone_paused"], n["game_alone"] }' "$results"
cat "$clone/react"
echo "load average $(load) at the end"
