// An in-memory address space per process id that records every open,
// transfer and close, so a test can assert exactly which transfers happened.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "gamelink/process_port.h"

namespace ravelin::testing {

struct Transfer {
  enum Kind { kOpen, kRead, kWrite, kClose } kind;
  int32_t pid;  // the process the token names (-1 for the pseudo-handle, 0 for a failed open)
  uint32_t address = 0;
  std::vector<uint8_t> bytes;  // written bytes, or the size of a read as zeros
  bool ok = true;
};

class FakeProcessPort : public ProcessPort {
 public:
  static constexpr int32_t kOwnPid = 4242;

  // A process with one mapped, zero-filled region (more regions may be added).
  void AddProcess(int32_t pid, uint32_t base = 0x100000, uint32_t size = 0x480000);
  void MapRegion(int32_t pid, uint32_t base, uint32_t size);
  void RemoveProcess(int32_t pid);
  // From now on every open of pid fails for want of rights (the game runs as
  // administrator); Allow undoes it.
  void Deny(int32_t pid);
  void Allow(int32_t pid);

  // Direct access for the test itself; not recorded.
  void Poke(int32_t pid, uint32_t address, const std::vector<uint8_t>& bytes);
  void PokeInt32(int32_t pid, uint32_t address, int32_t value);
  std::vector<uint8_t> Peek(int32_t pid, uint32_t address, size_t size) const;
  int32_t PeekInt32(int32_t pid, uint32_t address) const;

  std::vector<Transfer> Transfers() const;
  std::vector<Transfer> Writes() const;  // the write transfers only, in order
  // Every write as (address, value), decoded as a 4-byte little-endian value;
  // a write of any other size gives kNotFourBytes, so it never equals an
  // expected value.
  static constexpr int32_t kNotFourBytes = INT32_MIN;
  std::vector<std::pair<uint32_t, int32_t>> Int32Writes() const;
  void ClearTransfers();
  // Open tokens not closed yet; 0 after a well-behaved caller.
  size_t OpenCount() const;

  ProcessToken Open(int32_t pid) override;
  bool Read(ProcessToken process, uint32_t address, void* out, size_t size) override;
  bool Write(ProcessToken process, uint32_t address, const void* data, size_t size) override;
  void Close(ProcessToken process) override;
  int32_t OwnPid() const override { return kOwnPid; }
  bool LastOpenDenied() const override;

 private:
  struct Region {
    uint32_t base;
    std::vector<uint8_t> bytes;
  };
  uint8_t* Locate(int32_t pid, uint32_t address, size_t size);
  int32_t PidOf(ProcessToken process) const;

  mutable std::mutex mutex_;
  std::map<int32_t, std::vector<Region>> processes_;
  std::map<ProcessToken, int32_t> open_;
  std::set<int32_t> denied_;
  std::vector<Transfer> log_;
  ProcessToken nextToken_ = 0x100;
};

}  // namespace ravelin::testing
