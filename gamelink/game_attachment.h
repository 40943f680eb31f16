// The one game the trainer holds on to. The monitor attaches a process when
// it finds the game and detaches it when that process goes away; every
// transfer of a feature names the attachment it started with and is dropped
// once the attachment has changed.
#pragma once

#include <cstdint>

#include "ui/threads.h"

namespace ravelin {

struct GameTarget {
  int32_t pid = -1;         // -1: nothing attached
  uint64_t identity = 0;    // the process's creation time as the port reads it; 0 unknown
  uint64_t generation = 0;  // changes with every attach and detach
};

class GameAttachment {
 public:
  GameTarget Current() const {
    std::shared_lock lock(mutex_);
    return target_;
  }
  bool Attached() const { return Current().pid != -1; }

  // Monitor thread (or a test). Both wait for a transfer in progress.
  GameTarget Attach(int32_t pid, uint64_t identity) {
    std::unique_lock lock(mutex_);
    target_ = {pid, identity, target_.generation + 1};
    return target_;
  }
  void Detach() {
    std::unique_lock lock(mutex_);
    target_ = {-1, 0, target_.generation + 1};
  }

  // Runs transfer only while target is still the attachment, and keeps it so
  // until transfer returns: nothing lands after a detach.
  template <typename Transfer>
  bool WhileAttached(const GameTarget& target, Transfer transfer) const {
    std::shared_lock lock(mutex_);
    if (target_.generation != target.generation) return false;
    return transfer();
  }

 private:
  mutable SharedMutex mutex_;
  GameTarget target_;
};

}  // namespace ravelin
