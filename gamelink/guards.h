// The HP and MP guards: when the current value falls to the threshold typed
// in the guard's box, the maximum is written back into the game.
//
// A guard is one thread that sleeps until the monitor publishes a reading,
// then makes at most one write for it; it never spins. At most one runs per
// resource: the box's check starts it, unchecking (by the user, or by the
// monitor when the game is gone) stops it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "gamelink/game_attachment.h"
#include "gamelink/process_port.h"
#include "gamelink/status_board.h"
#include "ui/threads.h"

namespace ravelin {

struct GuardSettings {
  std::wstring_view checkBox;
  std::wstring_view thresholdBox;
  StatusIndex current;
  StatusIndex maximum;
  std::string_view addressText;  // where the maximum is written
};

constexpr GuardSettings kHpGuard = {L"选择框_HP保护", L"编辑框1", kStatusHp, kStatusHpMax,
                                    "572258"};
constexpr GuardSettings kMpGuard = {L"选择框_MP保护", L"编辑框2", kStatusMp, kStatusMpMax,
                                    "572260"};

// The guard's test, with the threshold as TextToNumber gives it (fraction
// kept, a non-number 0): restore unless current - threshold > 0.0000001.
bool GuardShouldRestore(int32_t current, double threshold);

class Guard {
 public:
  // Writes go to the game of the reading, only while it is still attached.
  Guard(const GuardSettings& settings, ProcessPort& port, StatusBoard& board,
        const GameAttachment& attachment);
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  const GuardSettings& Settings() const { return settings_; }
  // Any thread; the window's thread keeps it equal to the threshold box.
  void SetThreshold(double threshold) { threshold_.store(threshold); }
  double Threshold() const { return threshold_.load(); }

  // Start does nothing while the guard runs. Stop returns once the thread
  // has ended; it waits at most for one write in progress.
  void Start();
  void Stop();
  bool Running() const { return thread_.joinable(); }

  // The sequence of the last reading handled; for tests and benchmarks.
  uint64_t HandledSequence() const;
  bool WaitHandled(uint64_t sequence, std::chrono::milliseconds timeout) const;

 private:
  void Run();
  void Handle(const StatusReading& reading);

  const GuardSettings& settings_;
  ProcessPort& port_;
  StatusBoard& board_;
  const GameAttachment& attachment_;
  std::atomic<double> threshold_{0.0};
  std::atomic<bool> stop_{false};
  Thread thread_;
  // Kept across restarts, so one reading never gets two writes.
  mutable Mutex handledMutex_;
  mutable CondVar handledChanged_;
  uint64_t handled_ = 0;
};

}  // namespace ravelin
