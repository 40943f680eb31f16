// A code writer that holds nothing: it records each suspend, resume, flush
// and pause with how many process transfers had happened by then, and gives
// scripted instruction pointers, so a test can see which writes landed while
// the game's threads were held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "cheats/code_writer_port.h"
#include "tests/support/fake_process_port.h"

namespace ravelin::testing {

struct CodeWriterEvent {
  enum Kind { kSuspend, kResume, kFlush, kPause } kind;
  int32_t pid = 0;
  uint32_t address = 0;
  size_t size = 0;
  size_t transfersBefore = 0;  // the process port's transfers at that moment
  uint64_t created = 0;        // a suspend: the creation time pid named then
};

class FakeCodeWriterPort : public CodeWriterPort {
 public:
  explicit FakeCodeWriterPort(const FakeProcessPort& port) : port_(port) {}

  // The instruction pointers the next suspends report, one list per suspend;
  // when none is queued, the threads are elsewhere.
  void QueueInstructionPointers(std::vector<uint32_t> pointers) {
    queued_.push_back(std::move(pointers));
  }
  void FailSuspends(bool fail) { failSuspends_ = fail; }
  // Runs at every suspend, before the threads are taken: the world moving on
  // while the trainer is about to hold the game.
  void OnSuspend(std::function<void()> hook) { onSuspend_ = std::move(hook); }

  std::vector<CodeWriterEvent> Events() const { return events_; }
  size_t Count(CodeWriterEvent::Kind kind) const;
  bool Held() const { return held_; }
  void ClearEvents() { events_.clear(); }

  bool SuspendThreads(int32_t pid, std::vector<uint32_t>& instructionPointers) override;
  void ResumeThreads() override;
  void FlushInstructions(int32_t pid, uint32_t address, size_t size) override;
  void Pause() override;

 private:
  void Record(CodeWriterEvent event);

  const FakeProcessPort& port_;
  std::deque<std::vector<uint32_t>> queued_;
  std::vector<CodeWriterEvent> events_;
  std::function<void()> onSuspend_;
  bool failSuspends_ = false;
  bool held_ = false;
};

}  // namespace ravelin::testing
