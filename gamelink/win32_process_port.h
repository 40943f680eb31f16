// The process port over OpenProcess/ReadProcessMemory/WriteProcessMemory.
#pragma once

#include "gamelink/process_port.h"

namespace ravelin {

class Win32ProcessPort : public ProcessPort {
 public:
  ProcessToken Open(int32_t pid) override;
  bool Read(ProcessToken process, uint32_t address, void* out, size_t size) override;
  bool Write(ProcessToken process, uint32_t address, const void* data, size_t size) override;
  void Close(ProcessToken process) override;
  uint64_t CreationTime(ProcessToken process) override;
  uint64_t ProcessCreationTime(int32_t pid) override;
  ProcessToken Hold(int32_t pid) override;
  int32_t OwnPid() const override;
  bool LastOpenDenied() const override;
};

}  // namespace ravelin
