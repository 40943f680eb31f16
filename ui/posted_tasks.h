// The tasks other threads post to the window's thread (Form::Post).
//
// Every post sends a wake-up of its own, and every wake-up runs all the
// tasks queued, taking them one at a time. So a wake-up that is lost does
// not strand the tasks: the next one runs them. (Wine's dialog loop drops
// the posted message it has just fetched when a message sent to the box in
// the same call closed it.) And a task that opens a box leaves the tasks
// behind it to the wake-ups that the box's own message loop delivers,
// instead of holding them until the box closes.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "ui/threads.h"

namespace ravelin {

class PostedTasks {
 public:
  // Any thread; the caller then sends one wake-up to the window's thread.
  void Push(std::function<void()> task);
  // The window's thread, on each wake-up.
  void RunQueued();
  size_t Count() const;

 private:
  mutable Mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace ravelin
