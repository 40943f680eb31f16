// The code writer over the thread snapshot: SuspendThread, GetThreadContext,
// ResumeThread and FlushInstructionCache.
#pragma once

#include <vector>

#include "cheats/code_writer_port.h"

namespace ravelin {

class Win32CodeWriterPort : public CodeWriterPort {
 public:
  Win32CodeWriterPort() = default;
  ~Win32CodeWriterPort() override { ResumeThreads(); }
  Win32CodeWriterPort(const Win32CodeWriterPort&) = delete;
  Win32CodeWriterPort& operator=(const Win32CodeWriterPort&) = delete;

  bool SuspendThreads(int32_t pid, std::vector<uint32_t>& instructionPointers) override;
  void ResumeThreads() override;
  void FlushInstructions(int32_t pid, uint32_t address, size_t size) override;
  void Pause() override;

 private:
  struct Held {
    void* thread;  // a HANDLE, suspended once by us
    uint32_t id;
  };
  bool SuspendNewThreads(uint32_t pid, bool& foundNew);
  std::vector<Held> held_;
};

}  // namespace ravelin
