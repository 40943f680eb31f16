#include "ui/posted_tasks.h"

#include <utility>

namespace ravelin {

void PostedTasks::Push(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void PostedTasks::RunQueued() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    if (task) task();
  }
}

size_t PostedTasks::Count() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace ravelin
