#include "gamelink/status_board.h"

namespace ravelin {

void StatusBoard::Publish(const GameTarget& target, bool loaded, const CharacterStatus& values,
                          const StatusReadOk& readOk) {
  {
    std::lock_guard lock(mutex_);
    ++latest_.sequence;
    latest_.target = target;
    latest_.loaded = loaded;
    latest_.values = values;
    latest_.readOk = readOk;
  }
  changed_.notify_all();
}

StatusReading StatusBoard::Latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

std::optional<StatusReading> StatusBoard::WaitNewer(uint64_t seen, const std::atomic<bool>& stop) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop.load() || latest_.sequence > seen; });
  if (stop.load()) return std::nullopt;
  return latest_;
}

void StatusBoard::WakeAll() {
  // Taking the lock orders the waker's flag write before a waiter's test.
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

}  // namespace ravelin
