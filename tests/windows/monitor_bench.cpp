// Marks the windows in which scripts/bench_monitor.sh measures the trainer's
// CPU use (monitor alone, both guards on), and prints the HP guard's reaction
// time (HP set to a threshold below the maximum -> HP back at the maximum).
// A measurement, not a test: it prints figures and never fails on them.
#include <windows.h>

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

// The trainer's CPU time is read on the Linux side by scripts/bench_monitor.sh:
// under Wine, GetProcessTimes on another process does not report it. The
// script samples the trainer's process at these two lines.
void Phase(const char* name, std::chrono::seconds window) {
  std::printf("phase %s start\n", name);
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::chrono::milliseconds(window).count()));
  std::printf("phase %s end\n", name);
  std::fflush(stdout);
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const auto window = std::chrono::seconds(argc > 1 ? _wtoi(argv[1]) : 30);
  const int trials = argc > 2 ? _wtoi(argv[2]) : 60;

  ScratchFolder folder;
  StandinGame game;
  Trainer trainer;
  if (!game.Start(L"--paused", folder) || !trainer.Start(folder)) {
    std::fprintf(stderr, "could not start the stand-in and the trainer\n");
    return 1;
  }
  if (!WaitUntil([&] { return trainer.Text(L"标签8") == L"游戏已载入，可以使用修改器"; })) {
    std::fprintf(stderr, "the trainer did not find the stand-in\n");
    return 1;
  }
  Phase("monitor alone", window);
  // Thresholds far below the values: the guards wake every cycle and write nothing.
  trainer.SetText(L"编辑框1", L"1");
  trainer.SetText(L"编辑框2", L"1");
  trainer.Click(L"选择框_HP保护");
  trainer.Click(L"选择框_MP保护");
  Phase("both guards on", window);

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
    if (!WaitUntil([&] { return game.Read32(ravelin::standin::kHp) == hpMax; }, 10s)) {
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
