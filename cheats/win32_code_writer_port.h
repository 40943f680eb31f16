// The code writer over the thread snapshot: SuspendThread, GetThreadContext,
// ResumeThread and FlushInstructionCache.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "cheats/code_writer_port.h"

namespace ravelin {

// The ids of the threads that the system's thread list names as pid's; false
// when the list cannot be taken. The list is a snapshot: by the time a
// thread is opened, its id may have been given to another process.
using ThreadLister = std::function<bool(uint32_t pid, std::vector<uint32_t>& threadIds)>;

// The toolhelp thread snapshot.
bool ListThreadsOf(uint32_t pid, std::vector<uint32_t>& threadIds);

class Win32CodeWriterPort : public CodeWriterPort {
 public:
  explicit Win32CodeWriterPort(ThreadLister lister = ListThreadsOf) : lister_(std::move(lister)) {}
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
  ThreadLister lister_;
  std::vector<Held> held_;
};

}  // namespace ravelin
