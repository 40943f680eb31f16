#include "tests/support/fake_code_writer_port.h"

namespace ravelin::testing {

void FakeCodeWriterPort::Record(CodeWriterEvent event) {
  event.transfersBefore = port_.Transfers().size();
  events_.push_back(event);
}

size_t FakeCodeWriterPort::Count(CodeWriterEvent::Kind kind) const {
  size_t count = 0;
  for (const CodeWriterEvent& event : events_) count += event.kind == kind;
  return count;
}

bool FakeCodeWriterPort::SuspendThreads(int32_t pid, std::vector<uint32_t>& instructionPointers) {
  if (onSuspend_) onSuspend_();
  Record({CodeWriterEvent::kSuspend, pid, 0, 0, 0, port_.CreationTimeOf(pid)});
  held_ = true;
  if (failSuspends_) return false;
  if (!queued_.empty()) {
    instructionPointers = std::move(queued_.front());
    queued_.pop_front();
  } else {
    instructionPointers = {0x401000};
  }
  return true;
}

void FakeCodeWriterPort::ResumeThreads() {
  Record({CodeWriterEvent::kResume});
  held_ = false;
}

void FakeCodeWriterPort::FlushInstructions(int32_t pid, uint32_t address, size_t size) {
  Record({CodeWriterEvent::kFlush, pid, address, size});
}

void FakeCodeWriterPort::Pause() {
  Record({CodeWriterEvent::kPause});
}

}  // namespace ravelin::testing
