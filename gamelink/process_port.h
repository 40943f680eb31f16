// The seam between game access and the operating system: open a process,
// move bytes, close. The Win32 port uses OpenProcess/ReadProcessMemory/
// WriteProcessMemory/CloseHandle; tests use FakeProcessPort.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ravelin {

using ProcessToken = uintptr_t;  // 0 is a failed open

class ProcessPort {
 public:
  virtual ~ProcessPort() = default;
  // pid -1 gives the pseudo-handle of the own process; anything else is opened.
  virtual ProcessToken Open(int32_t pid) = 0;
  virtual bool Read(ProcessToken process, uint32_t address, void* out, size_t size) = 0;
  virtual bool Write(ProcessToken process, uint32_t address, const void* data, size_t size) = 0;
  // Called for every token Open returned, the pseudo-handle and 0 included.
  virtual void Close(ProcessToken process) = 0;
  // When the opened process was created; 0 when it cannot be told. A process
  // id that the system gives again later belongs to a process created later.
  virtual uint64_t CreationTime(ProcessToken process) = 0;
  // The same for process pid, asked with the least rights, so a game that
  // refuses the trainer's writes still tells it; 0 for no such process.
  virtual uint64_t ProcessCreationTime(int32_t pid) = 0;
  // A token that only keeps process pid: while it is open, the system gives
  // the id to no other process. Asked with the least rights; 0 for no such
  // process. CreationTime tells which process it keeps; Close a token other
  // than 0 when done.
  virtual ProcessToken Hold(int32_t pid) = 0;
  // The id of the process the port runs in; no write may ever reach it.
  virtual int32_t OwnPid() const = 0;
  // Whether this thread's last Open failed for want of rights (the process
  // runs with more of them, for example as administrator), rather than
  // because it is gone.
  virtual bool LastOpenDenied() const = 0;
};

}  // namespace ravelin
