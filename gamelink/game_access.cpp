#include "gamelink/game_access.h"

#include <cstring>

namespace ravelin {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The one transfer every operation makes: open (or take the pseudo-handle),
// move the bytes once, close in every case.
template <typename Transfer>
bool WithProcess(ProcessPort& port, int32_t pid, Transfer transfer) {
  const ProcessToken process = port.Open(pid);
  const bool ok = transfer(process);
  port.Close(process);
  return ok;
}

int32_t LittleEndianInt32(const uint8_t (&bytes)[4]) {
  const uint32_t value =
      bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(value);
}

}  // namespace

uint32_t ParseAddressText(std::string_view text) {
  // The prefix test is byte-wise: "0X" gets a second prefix and so reads 0.
  std::string_view digits = text.substr(0, 2) == "0x" ? text.substr(2) : text;
  uint32_t value = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) break;
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  return value;
}

int32_t ReadGameInt32(ProcessPort& port, int32_t pid, uint32_t address, int32_t fallback,
                      bool useFallback) {
  uint8_t bytes[4] = {};
  if (!ReadGameBytes(port, pid, address, bytes, sizeof bytes)) return useFallback ? fallback : -1;
  return LittleEndianInt32(bytes);
}

bool ReadGameBytes(ProcessPort& port, int32_t pid, uint32_t address, uint8_t* out, size_t size) {
  std::vector<uint8_t> buffer(size);
  const bool ok = WithProcess(port, pid, [&](ProcessToken process) {
    return port.Read(process, address, buffer.data(), size);
  });
  if (ok && size > 0) std::memcpy(out, buffer.data(), size);
  return ok;
}

bool IsWritableGamePid(const ProcessPort& port, int32_t pid) {
  return pid != kSelfPid && pid != 0 && pid != port.OwnPid();
}

bool WriteGameBytes(ProcessPort& port, int32_t pid, uint32_t address, const PatchBytes& bytes,
                    size_t count) {
  if (!IsWritableGamePid(port, pid)) return false;
  const size_t size = count == 0 || count > bytes.size() ? bytes.size() : count;
  return WithProcess(port, pid, [&](ProcessToken process) {
    return port.Write(process, address, bytes.data(), size);
  });
}

bool WriteGameInt32(ProcessPort& port, int32_t pid, uint32_t address, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return WriteGameBytes(port, pid, address,
                        {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                         static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)},
                        0);
}

bool WriteGameInt16(ProcessPort& port, int32_t pid, uint32_t address, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return WriteGameBytes(port, pid, address, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)},
                        0);
}

bool WriteGameByte(ProcessPort& port, int32_t pid, uint32_t address, int32_t value) {
  return WriteGameBytes(port, pid, address, {static_cast<uint8_t>(value)}, 0);
}

uint64_t ReadProcessIdentity(ProcessPort& port, int32_t pid) {
  return pid == kSelfPid ? 0 : port.ProcessCreationTime(pid);
}

namespace {

// The refusal of the own process stays in IsWritableGamePid, its one place.
// With held, the calling thread keeps target attached already (inside
// GameSession::WhileAttached): taking the lock again from the same thread
// could wait behind a queued detach forever.
template <typename Transfer>
bool WithTarget(ProcessPort& port, const GameAttachment& attachment, const GameTarget& target,
                bool held, Transfer transfer) {
  if (!IsWritableGamePid(port, target.pid) || target.identity == 0) return false;
  const auto toTarget = [&] {
    return WithProcess(port, target.pid, [&](ProcessToken process) {
      // A refused open still reaches the port's transfer, which fails and
      // may tell the player why (DeniedWriteNotice).
      if (process != 0 && port.CreationTime(process) != target.identity) return false;
      return transfer(process);
    });
  };
  return held ? toTarget() : attachment.WhileAttached(target, toTarget);
}

bool ReadTarget(ProcessPort& port, const GameAttachment& attachment, const GameTarget& target,
                bool held, uint32_t address, uint8_t* out, size_t size) {
  std::vector<uint8_t> buffer(size);
  const bool ok = WithTarget(port, attachment, target, held, [&](ProcessToken process) {
    return port.Read(process, address, buffer.data(), size);
  });
  if (ok && size > 0) std::memcpy(out, buffer.data(), size);
  return ok;
}

bool WriteTarget(ProcessPort& port, const GameAttachment& attachment, const GameTarget& target,
                 bool held, uint32_t address, const PatchBytes& bytes) {
  return WithTarget(port, attachment, target, held, [&](ProcessToken process) {
    return port.Write(process, address, bytes.data(), bytes.size());
  });
}

}  // namespace

bool ReadTargetBytes(ProcessPort& port, const GameAttachment& attachment, const GameTarget& target,
                     uint32_t address, uint8_t* out, size_t size) {
  return ReadTarget(port, attachment, target, false, address, out, size);
}

bool WriteTargetBytes(ProcessPort& port, const GameAttachment& attachment, const GameTarget& target,
                      uint32_t address, const PatchBytes& bytes) {
  return WriteTarget(port, attachment, target, false, address, bytes);
}

PatchBytes Int32Bytes(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

int32_t GameSession::ReadInt32(std::string_view addressText) const {
  return TryReadInt32(addressText).value_or(-1);
}
std::optional<int32_t> GameSession::TryReadInt32(std::string_view addressText) const {
  uint8_t bytes[4] = {};
  if (!ReadBytes(ParseAddressText(addressText), bytes, sizeof bytes)) return std::nullopt;
  return LittleEndianInt32(bytes);
}
bool GameSession::RefusesAccess() const {
  if (!HasGame() || target_.identity == 0) return false;
  const auto refuses = [&] {
    // A refused open tells nothing of which process refused: the id is kept
    // (so the system gives it to no other process meanwhile) and checked to
    // be the game's, as every transfer checks it, before the open is asked.
    const ProcessToken kept = port_->Hold(target_.pid);
    if (kept == 0) return false;
    const bool game = port_->CreationTime(kept) == target_.identity;
    const bool denied = game && WithProcess(*port_, target_.pid, [&](ProcessToken process) {
                          return process == 0 && port_->LastOpenDenied();
                        });
    port_->Close(kept);
    return denied;
  };
  return held_ ? refuses() : attachment_->WhileAttached(target_, refuses);
}
bool GameSession::ReadBytes(uint32_t address, uint8_t* out, size_t size) const {
  return ReadTarget(*port_, *attachment_, target_, held_, address, out, size);
}
bool GameSession::WriteInt32(std::string_view addressText, int32_t value) const {
  return WriteBytesAt(ParseAddressText(addressText), Int32Bytes(value));
}
bool GameSession::WriteInt16(std::string_view addressText, int32_t value) const {
  const uint32_t v = static_cast<uint32_t>(value);
  return WriteBytesAt(ParseAddressText(addressText),
                      {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
}
bool GameSession::WriteByte(std::string_view addressText, int32_t value) const {
  return WriteBytesAt(ParseAddressText(addressText), {static_cast<uint8_t>(value)});
}
bool GameSession::WriteBytes(std::string_view addressText, const PatchBytes& bytes) const {
  return WriteBytesAt(ParseAddressText(addressText), bytes);
}
bool GameSession::WriteBytesAt(uint32_t address, const PatchBytes& bytes) const {
  return WriteTarget(*port_, *attachment_, target_, held_, address, bytes);
}

}  // namespace ravelin
