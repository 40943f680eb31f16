// Reading and writing the game's memory: one open, one transfer, one close
// per call, nothing kept between calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// What the features hold: the port and the live game id, with the address
// given as AddressText and turned right before each transfer. Every read
// passes fallback 0 with the flag cleared, so a failed read gives -1.
class GameAccess {
 public:
  GameAccess(ProcessPort& port, const std::atomic<int32_t>& gamePid)
      : port_(port), gamePid_(gamePid) {}

  int32_t Pid() const { return gamePid_.load(); }
  ProcessPort& Port() const { return port_; }

  int32_t ReadInt32(std::string_view addressText) const;
  // The same read, telling a failed read from a stored -1.
  std::optional<int32_t> TryReadInt32(std::string_view addressText) const;
  bool WriteInt32(std::string_view addressText, int32_t value) const;
  bool WriteInt16(std::string_view addressText, int32_t value) const;
  bool WriteByte(std::string_view addressText, int32_t value) const;
  bool WriteBytes(std::string_view addressText, const PatchBytes& bytes) const;

 private:
  ProcessPort& port_;
  const std::atomic<int32_t>& gamePid_;
};

}  // namespace ravelin
