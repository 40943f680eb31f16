// Marks the windows in which scripts/bench_monitor.sh measures what the
// trainer costs beside the stand-in game, in three cases: the monitor alone
// with the game's clock running (the live labels change), the monitor alone
// with the game paused, and both guards on with the clock running; before
// them, the game alone, running and paused, with no trainer. It also
// prints the HP guard's reaction time (HP set to a threshold below the
// maximum -> HP back at the maximum) and the time a toggle of a box takes.
// A measurement, not a test: it prints figures and never fails on them.
//   monitor_bench.exe all SECONDS TRIALS [TRAINER]  the three cases, then the
//                                                  reaction and the toggles
//   monitor_bench.exe cases SECONDS [TRAINER]       the three cases only
//   monitor_bench.exe react TRIALS [TRAINER]        the reaction and toggles only
//   monitor_bench.exe paired SECONDS PAIRS [TRAINER]
//       the monitor alone, the game running then paused, in PAIRS pairs of
//       windows: the trainer at work, then the trainer stopped (the script
//       stops its process for that window), so the wineserver's figure can
//       be taken less what it spends beside, window by window
// TRAINER is the ravelin.exe to run (this build's by default), so the script
// can put an earlier build beside this one.
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/windows/driver.h"

namespace {

using namespace ravelin::e2e;
using Clock = std::chrono::steady_clock;

// Under Wine, GetProcessTimes on another process does not report its CPU
// time, so the script samples the Linux processes at the phase lines. The
// same lines reach the wineserver's request trace as the names of events
// looked for (and not found), so the script can cut the trace there too.
void Mark(const std::string& line) {
  const std::wstring name = L"ravelin-bench " + std::wstring(line.begin(), line.end());
  if (HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, name.c_str())) CloseHandle(event);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Phase(const std::string& name, std::chrono::seconds window) {
  Mark("phase " + name + " start");
  Sleep(static_cast<DWORD>(std::chrono::milliseconds(window).count()));
  Mark("phase " + name + " end");
}

// The trainer's threads, for the script to tell its requests from others':
// "trainer threads UI OTHER...", the window's thread first, in hex as the
// server's trace writes them.
void PrintThreads(Trainer& trainer) {
  const DWORD ui = GetWindowThreadProcessId(trainer.MainWindow(), nullptr);
  std::printf("trainer threads %04lx", ui);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
      if (entry.th32OwnerProcessID == trainer.process().Pid() && entry.th32ThreadID != ui) {
        std::printf(" %04lx", entry.th32ThreadID);
      }
    }
    CloseHandle(snapshot);
  }
  std::printf("\n");
  std::fflush(stdout);
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

int GuardReaction(StandinGame& game, Trainer& trainer, int trials) {
  // A threshold below the maximum, so each trial starts from a real drop.
  constexpr int32_t kThreshold = 50;
  trainer.SetText(L"编辑框1", std::to_wstring(kThreshold));
  const int32_t hpMax = game.Read32(ravelin::standin::kHpMax);
  if (hpMax <= kThreshold) {
    std::fprintf(stderr, "maximum HP %ld is not above the threshold\n", static_cast<long>(hpMax));
    return 1;
  }
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> phase(0, 200);
  std::vector<double> reactions;
  int missed = 0;
  for (int i = 0; i < trials; ++i) {
    Sleep(static_cast<DWORD>(300 + phase(random)));  // a new phase of the 200 ms cycle
    game.SetHp(kThreshold);
    const Clock::time_point start = Clock::now();
    // Until the guard restores it, HP only drains from the threshold; once
    // restored, the game's clock may already have taken a step off the
    // maximum.
    if (!WaitUntil([&] { return game.Read32(ravelin::standin::kHp) > kThreshold; }, 10s)) {
      ++missed;
      continue;
    }
    reactions.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  if (reactions.empty()) {
    std::printf("guard reaction: no restore seen\n");
    return 1;
  }
  std::printf(
      "guard reaction over %zu trials (HP %ld -> %ld, %d missed): median %.0f ms, "
      "p95 %.0f ms, max %.0f ms\n",
      reactions.size(), static_cast<long>(kThreshold), static_cast<long>(hpMax), missed,
      Percentile(reactions, 0.5), Percentile(reactions, 0.95),
      *std::max_element(reactions.begin(), reactions.end()));
  return 0;
}

// A toggle: the HP guard's box clicked, from the click sent to the window's
// thread having handled it (the guard started or stopped), as the player's
// click would be. On and off alternate.
void ToggleTime(Trainer& trainer, int toggles) {
  std::vector<double> times;
  for (int i = 0; i < toggles; ++i) {
    Sleep(100);
    const Clock::time_point start = Clock::now();
    if (!trainer.Click(L"选择框_HP保护")) continue;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  if (times.empty()) {
    std::printf("toggle: no click went through\n");
    return;
  }
  std::printf("toggle over %zu clicks: median %.0f ms, p95 %.0f ms, max %.0f ms\n", times.size(),
              Percentile(times, 0.5), Percentile(times, 0.95),
              *std::max_element(times.begin(), times.end()));
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  const bool all = mode == L"all";
  const bool react = mode == L"react";
  const bool paired = mode == L"paired";
  if (!all && !react && !paired && mode != L"cases") {
    std::fprintf(stderr,
                 "usage: monitor_bench all SECONDS TRIALS [TRAINER] | cases SECONDS [TRAINER] | "
                 "react TRIALS [TRAINER] | paired SECONDS PAIRS [TRAINER]\n");
    return 2;
  }
  const auto window = std::chrono::seconds(!react && argc > 2 ? _wtoi(argv[2]) : 30);
  const int trials = (all || paired) && argc > 3 ? _wtoi(argv[3])
                     : react && argc > 2         ? _wtoi(argv[2])
                                                 : 60;
  const int exeArgument = all || paired ? 4 : 3;
  const std::wstring exe = argc > exeArgument ? argv[exeArgument] : TrainerPath();

  ScratchFolder folder;
  StandinGame game;
  Trainer trainer;
  // The game's clock runs, as in play: HP, MP, experience and the position
  // change every second, so labels are rewritten as they are for a player.
  if (!game.Start(L"", folder)) {
    std::fprintf(stderr, "could not start the stand-in\n");
    return 1;
  }
  if (!react && !paired) {
    // The game alone, running and paused: what the wineserver spends with
    // no trainer, for the script to take off its figures.
    Sleep(2000);
    Phase("game alone", window);
    game.SetPaused(true);
    Sleep(1000);
    Phase("game alone paused", window);
    game.SetPaused(false);
  }
  if (!trainer.Start(folder, exe)) {
    std::fprintf(stderr, "could not start the trainer\n");
    return 1;
  }
  if (!WaitUntil([&] { return trainer.Text(L"标签8") == L"游戏已载入，可以使用修改器"; })) {
    std::fprintf(stderr, "the trainer did not find the stand-in\n");
    return 1;
  }
  // A settled window: the first paint of every control is not what a
  // player's evening costs.
  Sleep(2000);
  PrintThreads(trainer);
  if (paired) {
    const int pairs = trials;
    for (const char* state : {"running", "paused"}) {
      game.SetPaused(std::string(state) == "paused");
      Sleep(1000);
      for (int i = 0; i < pairs; ++i) {
        Phase(std::string("trainer on ") + state, window);
        Phase(std::string("trainer stopped ") + state, window);
        // Let go again, the trainer catches up on the cycle it missed; the
        // next window starts with its beat back.
        Sleep(1000);
      }
    }
    return 0;
  }
  if (!react) {
    Phase("monitor alone", window);
    // Paused: no value changes, as while the player reads a menu.
    game.SetPaused(true);
    Sleep(1000);
    Phase("game paused", window);
    game.SetPaused(false);

    // Low thresholds: the guards wake every cycle and write only when the
    // game's drain takes a value down to 1.
    trainer.SetText(L"编辑框1", L"1");
    trainer.SetText(L"编辑框2", L"1");
    trainer.Click(L"选择框_HP保护");
    trainer.Click(L"选择框_MP保护");
    Phase("both guards on", window);
    if (!all) return 0;
  } else {
    trainer.Click(L"选择框_HP保护");  // the guard on, as the reaction needs
  }
  const int reaction = GuardReaction(game, trainer, trials);
  ToggleTime(trainer, 20);
  return reaction;
}
