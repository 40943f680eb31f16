// The seam for rewriting code in a running game: hold every thread of the
// game still, learn where each one is executing, let them go again, and
// flush the instruction cache. The Win32 port uses the thread snapshot with
// SuspendThread/GetThreadContext/ResumeThread; tests use a scripted fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ravelin {

class CodeWriterPort {
 public:
  virtual ~CodeWriterPort() = default;
  // Suspends every thread of process pid and gives their instruction
  // pointers. False when a thread could not be suspended or read, or the
  // process has none; what was suspended stays so until ResumeThreads.
  // Never suspends the own process.
  virtual bool SuspendThreads(int32_t pid, std::vector<uint32_t>& instructionPointers) = 0;
  // Resumes every thread SuspendThreads took; harmless when none is held.
  virtual void ResumeThreads() = 0;
  virtual void FlushInstructions(int32_t pid, uint32_t address, size_t size) = 0;
  // A short wait that lets the game's threads run on before another try.
  virtual void Pause() = 0;
};

}  // namespace ravelin
