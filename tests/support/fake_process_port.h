// An in-memory address space per process id that records every open,
// transfer and close, so a test can assert exactly which transfers happened.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "gamelink/game_attachment.h"
#include "gamelink/process_port.h"
#include "ui/threads.h"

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
  // The process ends and the system gives its id to a new one (with the same
  // memory layout, zero-filled): another creation time, same id. Handles
  // opened before reach nothing any more. As the system, it refuses (false)
  // while a Hold token of that process is open.
  bool ReuseProcessId(int32_t pid);
  // The creation time CreationTime reports for pid; 0 for no such process.
  uint64_t CreationTimeOf(int32_t pid) const;
  // Runs once, the next time ProcessCreationTime is asked, before it
  // answers: the world changing while the trainer looks.
  void BeforeNextCreationTime(std::function<void()> hook);
  // The next n questions for a creation time, by id or by token, answer 0:
  // the question could not be put (a busy system refused the open), though
  // the process runs on.
  void FailCreationTimes(int n);
  // The creation times asked so far: by id (ProcessCreationTime) and on an
  // open token (CreationTime).
  int CreationTimesById() const;
  int CreationTimesByToken() const;
  // The nth write transfer from now on (1 the next) fails and changes
  // nothing; with andAfter every write after it fails too.
  void FailWrite(int n, bool andAfter = false);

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
  // Open tokens not closed yet, held ones included; 0 after a well-behaved
  // caller.
  size_t OpenCount() const;
  // Hold tokens open now for the process that has pid now.
  size_t HoldCount(int32_t pid) const;

  ProcessToken Open(int32_t pid) override;
  bool Read(ProcessToken process, uint32_t address, void* out, size_t size) override;
  bool Write(ProcessToken process, uint32_t address, const void* data, size_t size) override;
  void Close(ProcessToken process) override;
  uint64_t CreationTime(ProcessToken process) override;
  // Not recorded as a transfer: it moves no bytes, and a denied process
  // answers it too.
  uint64_t ProcessCreationTime(int32_t pid) override;
  // Neither is recorded as a transfer (a hold moves no bytes); holds count
  // in OpenCount.
  ProcessToken Hold(int32_t pid) override;
  int32_t OwnPid() const override { return kOwnPid; }
  bool LastOpenDenied() const override;

 private:
  // Under mutex_: whether this creation-time question is one FailCreationTimes
  // refuses, counting it.
  bool TakeCreationTimeFailure();
  struct Region {
    uint32_t base;
    std::vector<uint8_t> bytes;
  };
  struct Opened {
    int32_t pid;
    uint64_t created;   // which process of that id the handle names
    bool held = false;  // a Hold token, not an Open one
  };
  uint8_t* Locate(int32_t pid, uint32_t address, size_t size);
  // The memory a handle reaches: nothing once its process has gone.
  uint8_t* LocateFor(ProcessToken process, uint32_t address, size_t size);
  int32_t PidOf(ProcessToken process) const;
  size_t HoldCountLocked(int32_t pid) const;

  mutable Mutex mutex_;
  std::map<int32_t, std::vector<Region>> processes_;
  std::set<int32_t> denied_;
  std::map<int32_t, uint64_t> created_;
  uint64_t nextCreated_ = 1000;
  std::map<ProcessToken, Opened> open_;
  int failCreationTimes_ = 0;  // countdown of refused creation-time questions
  int creationTimesById_ = 0;
  int creationTimesByToken_ = 0;
  int failWrite_ = 0;  // countdown; 0 is off
  bool failAfter_ = false;
  std::vector<Transfer> log_;
  std::function<void()> beforeCreationTime_;
  ProcessToken nextToken_ = 0x100;
};

// Attaches pid as the monitor does: with the creation time the port reports
// (0 for an id that names no process, or -1/0/the own id).
inline GameTarget AttachTo(GameAttachment& attachment, const FakeProcessPort& port, int32_t pid) {
  return attachment.Attach(pid, port.CreationTimeOf(pid));
}

}  // namespace ravelin::testing
