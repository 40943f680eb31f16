// Prints the trainer's CPU use with the monitor alone and with both guards
// on, and the HP guard's reaction time (HP set to the threshold -> HP back at
// the maximum). A measurement, not a test: it prints figures and never fails
// on them. Run it through scripts/bench_monitor.sh.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "tests/windows/driver.h"

namespace {

using namespace ravelin::e2e;
using Clock = std::chrono::steady_clock;

uint64_t CpuTime100ns(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  auto value = [](FILETIME t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  return value(kernel) + value(user);
}

// Percent of one core the process used over the window.
double CpuPercent(HANDLE process, std::chrono::seconds window) {
  const uint64_t before = CpuTime100ns(process);
  const Clock::time_point start = Clock::now();
  Sleep(static_cast<DWORD>(std::chrono::milliseconds(window).count()));
  const double wall100ns = std::chrono::duration<double>(Clock::now() - start).count() * 1e7;
  return 100.0 * static_cast<double>(CpuTime100ns(process) - before) / wall100ns;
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
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, trainer.process().Pid());
  if (!process) return 1;

  const double monitorAlone = CpuPercent(process, window);
  // Thresholds far below the values: the guards wake every cycle and write nothing.
  trainer.SetText(L"编辑框1", L"1");
  trainer.SetText(L"编辑框2", L"1");
  trainer.Click(L"选择框_HP保护");
  trainer.Click(L"选择框_MP保护");
  const double bothGuards = CpuPercent(process, window);

  trainer.SetText(L"编辑框1", L"100");
  const int32_t hpMax = game.Read32(ravelin::standin::kHpMax);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> phase(0, 200);
  std::vector<double> reactions;
  for (int i = 0; i < trials; ++i) {
    Sleep(static_cast<DWORD>(300 + phase(random)));  // a new phase of the 200 ms cycle
    game.SetHp(100);
    const Clock::time_point start = Clock::now();
    if (!WaitUntil([&] { return game.Read32(ravelin::standin::kHp) == hpMax; }, 10s)) continue;
    reactions.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  CloseHandle(process);

  std::printf("trainer CPU, monitor alone:   %.2f %% of one core over %lld s\n", monitorAlone,
              static_cast<long long>(window.count()));
  std::printf("trainer CPU, both guards on:  %.2f %% of one core over %lld s\n", bothGuards,
              static_cast<long long>(window.count()));
  if (reactions.empty()) {
    std::printf("guard reaction: no restore seen\n");
    return 1;
  }
  std::printf("guard reaction over %zu trials: median %.0f ms, p95 %.0f ms, max %.0f ms\n",
              reactions.size(), Percentile(reactions, 0.5), Percentile(reactions, 0.95),
              *std::max_element(reactions.begin(), reactions.end()));
  return 0;
}
