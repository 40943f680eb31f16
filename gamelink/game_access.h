// Reading and writing the game's memory: one open, one transfer, one close
// per call, nothing kept between calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gamelink/game_attachment.h"
#include "gamelink/process_port.h"

namespace ravelin {

constexpr int32_t kSelfPid = -1;

// Byte string written into the game by one call.
using PatchBytes = std::vector<uint8_t>;

// Hex text with an optional case-sensitive "0x" prefix, read up to the first
// non-hex character; 0 when no digit can be read.
uint32_t ParseAddressText(std::string_view text);

// The 4 bytes at address as a signed value; on failure the fallback when
// useFallback is set, otherwise -1.
int32_t ReadGameInt32(ProcessPort& port, int32_t pid, uint32_t address, int32_t fallback,
                      bool useFallback);
// Reads size bytes in one transfer; false (and out untouched) on failure.
bool ReadGameBytes(ProcessPort& port, int32_t pid, uint32_t address, uint8_t* out, size_t size);

// Writes refuse the own process (pid -1, 0, or the port's own id) before
// anything is opened: nothing is ever written into the trainer's own memory.
bool WriteGameInt32(ProcessPort& port, int32_t pid, uint32_t address, int32_t value);
bool WriteGameInt16(ProcessPort& port, int32_t pid, uint32_t address, int32_t value);
bool WriteGameByte(ProcessPort& port, int32_t pid, uint32_t address, int32_t value);
// count 0 writes the whole string; a non-zero count is at most its length.
bool WriteGameBytes(ProcessPort& port, int32_t pid, uint32_t address, const PatchBytes& bytes,
                    size_t count);

bool IsWritableGamePid(const ProcessPort& port, int32_t pid);

// The creation time of process pid, asked with the least rights; 0 when it
// cannot be told (no such process, or the own one as -1).
uint64_t ReadProcessIdentity(ProcessPort& port, int32_t pid);

// One transfer to the attached game: refused for pid -1, 0 and the own
// process, dropped when target is no longer the attachment, and failed when
// the process opened is not the one attached (its id was given again).
bool ReadTargetBytes(ProcessPort& port, const GameAttachment& attachment, const GameTarget& target,
                     uint32_t address, uint8_t* out, size_t size);
bool WriteTargetBytes(ProcessPort& port, const GameAttachment& attachment, const GameTarget& target,
                      uint32_t address, const PatchBytes& bytes);

PatchBytes Int32Bytes(int32_t value);

// The game as one handler sees it: the attachment taken when the handler
// started. Every transfer goes to that process only, and none is made once
// the monitor has attached another (or none). Reads pass fallback 0 with
// the flag cleared, so a failed read gives -1.
class GameSession {
 public:
  GameSession(ProcessPort& port, const GameAttachment& attachment, GameTarget target)
      : port_(&port), attachment_(&attachment), target_(target) {}

  int32_t Pid() const { return target_.pid; }
  const GameTarget& Target() const { return target_; }
  ProcessPort& Port() const { return *port_; }
  // The game is still the one this session began with (no transfer).
  bool StillAttached() const {
    return held_ || attachment_->Current().generation == target_.generation;
  }
  // There is a game to write to at all: an id other than -1, 0 and the own.
  bool HasGame() const { return IsWritableGamePid(*port_, target_.pid); }
  // The game's process refuses to be opened for want of rights (it runs as
  // administrator, say); asked after a transfer failed, to tell why.
  bool RefusesAccess() const;

  int32_t ReadInt32(std::string_view addressText) const;
  // The same read, telling a failed read from a stored -1.
  std::optional<int32_t> TryReadInt32(std::string_view addressText) const;
  bool ReadBytes(uint32_t address, uint8_t* out, size_t size) const;
  bool WriteInt32(std::string_view addressText, int32_t value) const;
  bool WriteInt16(std::string_view addressText, int32_t value) const;
  bool WriteByte(std::string_view addressText, int32_t value) const;
  bool WriteBytes(std::string_view addressText, const PatchBytes& bytes) const;
  bool WriteBytesAt(uint32_t address, const PatchBytes& bytes) const;

  // Runs work(session) with this game kept attached until work returns: the
  // monitor's detach (and so any other attach) waits meanwhile, so several
  // transfers are never cut apart by one. work gets a session whose
  // transfers all run under that one hold. False, without running work,
  // when the game is no longer the one this session began with.
  template <typename Work>
  bool WhileAttached(Work work) const {
    return attachment_->WhileAttached(target_, [&] {
      GameSession held = *this;
      held.held_ = true;
      work(static_cast<const GameSession&>(held));
      return true;
    });
  }

 private:
  ProcessPort* port_;
  const GameAttachment* attachment_;
  GameTarget target_;
  bool held_ = false;  // inside WhileAttached: the attachment is kept already
};

// What the features hold: the port and the attachment the monitor keeps.
// A handler calls Begin once, at its start, and makes every transfer
// through the session it gets.
class GameAccess {
 public:
  GameAccess(ProcessPort& port, const GameAttachment& attachment)
      : port_(port), attachment_(attachment) {}

  GameSession Begin() const { return GameSession(port_, attachment_, attachment_.Current()); }
  ProcessPort& Port() const { return port_; }

 private:
  ProcessPort& port_;
  const GameAttachment& attachment_;
};

}  // namespace ravelin
