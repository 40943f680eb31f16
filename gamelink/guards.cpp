#include "gamelink/guards.h"

#include "gamelink/game_access.h"
#include "gamelink/globals.h"

namespace ravelin {

bool GuardShouldRestore(int32_t current, double threshold) {
  // Written as "not greater" so a NaN threshold restores, as the comparison
  // always has.
  return !(static_cast<double>(current) - threshold > 0.0000001);
}

Guard::Guard(const GuardSettings& settings, ProcessPort& port, StatusBoard& board,
             const GameAttachment& attachment)
    : settings_(settings), port_(port), board_(board), attachment_(attachment) {}

Guard::~Guard() {
  Stop();
}

void Guard::Start() {
  if (thread_.joinable()) return;
  stop_.store(false);
  thread_ = Thread([this] { Run(); });
}

void Guard::Stop() {
  if (!thread_.joinable()) return;
  stop_.store(true);
  board_.WakeAll();
  thread_.join();
}

uint64_t Guard::HandledSequence() const {
  std::lock_guard lock(handledMutex_);
  return handled_;
}

bool Guard::WaitHandled(uint64_t sequence, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(handledMutex_);
  return handledChanged_.wait_for(lock, timeout, [&] { return handled_ >= sequence; });
}

void Guard::Run() {
  while (RunFlag.load() == 1) {
    const std::optional<StatusReading> reading = board_.WaitNewer(HandledSequence(), stop_);
    if (!reading) return;
    Handle(*reading);
    {
      std::lock_guard lock(handledMutex_);
      handled_ = reading->sequence;
    }
    handledChanged_.notify_all();
  }
}

void Guard::Handle(const StatusReading& reading) {
  // Only a reading of a live game counts, and the write is dropped once that
  // game is no longer the one attached.
  if (!reading.loaded) return;
  // A failed read holds -1: written back it would set HP or MP to -1, and
  // compared it would ask for a restore nobody needs.
  if (!reading.readOk[settings_.current] || !reading.readOk[settings_.maximum]) return;
  if (!GuardShouldRestore(reading.values[settings_.current], threshold_.load())) return;
  WriteTargetBytes(port_, attachment_, reading.target, ParseAddressText(settings_.addressText),
                   Int32Bytes(reading.values[settings_.maximum]));
}

}  // namespace ravelin
