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

// The threads are held and the game attached: nothing runs, and nothing
// detaches, while the list is written or put back.
CodeWriteResult WriteWholeOrNothing(const GameSession& game, CodeWriterPort& writer,
                                    std::span<const CodeWrite> writes) {
  std::vector<PatchBytes> before;
  before.reserve(writes.size());
  for (const CodeWrite& write : writes) {
    PatchBytes old(write.bytes.size());
    if (!game.ReadBytes(write.address, old.data(), old.size())) {
      return CodeWriteResult::kWriteFailed;
    }
    before.push_back(std::move(old));
  }
  size_t done = 0;
  while (done < writes.size() && game.WriteBytesAt(writes[done].address, writes[done].bytes)) {
    ++done;
  }
  CodeWriteResult result = CodeWriteResult::kWritten;
  size_t touched = done;
  if (done < writes.size()) {
    // The failed run is put back too: a failed transfer may have written a part.
    touched = done + 1;
    bool restored = true;
    for (size_t i = touched; i-- > 0;) {
      restored = game.WriteBytesAt(writes[i].address, before[i]) && restored;
    }
    result = restored ? CodeWriteResult::kWriteFailed : CodeWriteResult::kTorn;
  }
  for (size_t i = 0; i < touched; ++i) {
    writer.FlushInstructions(game.Pid(), writes[i].address, writes[i].bytes.size());
  }
  return result;
}

// Keeps the game's process, and so its id, from the identity check until
// its threads run again: the threads that id names are the game's only.
class ProcessHeld {
 public:
  ProcessHeld(ProcessPort& port, int32_t pid) : port_(port), token_(port.Hold(pid)) {}
  ~ProcessHeld() {
    if (token_ != 0) port_.Close(token_);
  }
  ProcessHeld(const ProcessHeld&) = delete;
  ProcessHeld& operator=(const ProcessHeld&) = delete;
  uint64_t CreationTime() const { return token_ != 0 ? port_.CreationTime(token_) : 0; }

 private:
  ProcessPort& port_;
  const ProcessToken token_;
};

CodeWriteResult WriteWithProcessHeld(const GameSession& game, CodeWriterPort& writer,
                                     std::span<const CodeWrite> writes) {
  const ProcessHeld process(game.Port(), game.Pid());
  // The id may name another process by now: its threads are not ours to hold.
  if (process.CreationTime() != game.Target().identity) return CodeWriteResult::kGameChanged;
  for (int attempt = 0; attempt < kCodeWriteAttempts; ++attempt) {
    if (attempt > 0) writer.Pause();
    ThreadsHeld held(writer);
    std::vector<uint32_t> instructionPointers;
    if (!writer.SuspendThreads(game.Pid(), instructionPointers)) return CodeWriteResult::kNoAccess;
    if (AnyInside(instructionPointers, writes)) continue;
    return WriteWholeOrNothing(game, writer, writes);
  }
  return CodeWriteResult::kBusy;
}

}  // namespace

CodeWriteResult WriteCodeHeld(const GameSession& game, CodeWriterPort& writer,
                              std::span<const CodeWrite> writes) {
  if (!game.HasGame()) return CodeWriteResult::kNoAccess;
  CodeWriteResult result = CodeWriteResult::kGameChanged;
  // The game stays attached until its threads run again: a detach by the
  // monitor waits, so neither the runs nor their putting back are cut short.
  game.WhileAttached([&](const GameSession& attached) {
    result = WriteWithProcessHeld(attached, writer, writes);
  });
  return result;
}

}  // namespace ravelin
