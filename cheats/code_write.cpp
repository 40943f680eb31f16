#include "cheats/code_write.h"

#include <vector>

namespace ravelin {
namespace {

// Resumes whatever was suspended when the scope ends, however it ends.
class ThreadsHeld {
 public:
  explicit ThreadsHeld(CodeWriterPort& writer) : writer_(writer) {}
  ~ThreadsHeld() { writer_.ResumeThreads(); }
  ThreadsHeld(const ThreadsHeld&) = delete;
  ThreadsHeld& operator=(const ThreadsHeld&) = delete;

 private:
  CodeWriterPort& writer_;
};

bool AnyInside(const std::vector<uint32_t>& instructionPointers,
               std::span<const CodeWrite> writes) {
  for (uint32_t ip : instructionPointers) {
    for (const CodeWrite& write : writes) {
      if (ip >= write.address && ip - write.address < write.bytes.size()) return true;
    }
  }
  return false;
}

}  // namespace

CodeWriteResult WriteCodeHeld(ProcessPort& port, CodeWriterPort& writer, int32_t pid,
                              std::span<const CodeWrite> writes) {
  if (!IsWritableGamePid(port, pid)) return CodeWriteResult::kNoAccess;
  for (int attempt = 0; attempt < kCodeWriteAttempts; ++attempt) {
    if (attempt > 0) writer.Pause();
    ThreadsHeld held(writer);
    std::vector<uint32_t> instructionPointers;
    if (!writer.SuspendThreads(pid, instructionPointers)) return CodeWriteResult::kNoAccess;
    if (AnyInside(instructionPointers, writes)) continue;

    CodeWriteResult result = CodeWriteResult::kWritten;
    size_t written = 0;
    for (const CodeWrite& write : writes) {
      if (!WriteGameBytes(port, pid, write.address, write.bytes, 0)) {
        result = CodeWriteResult::kWriteFailed;
        break;
      }
      ++written;
    }
    for (size_t i = 0; i < written; ++i) {
      writer.FlushInstructions(pid, writes[i].address, writes[i].bytes.size());
    }
    return result;
  }
  return CodeWriteResult::kBusy;
}

}  // namespace ravelin
