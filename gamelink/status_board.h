// The character's live values as the monitor reads them each cycle, and the
// board that hands each new reading to the guards.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "gamelink/game_attachment.h"
#include "ui/threads.h"

namespace ravelin {

// The twelve values, in the order they are read.
enum StatusIndex : int {
  kStatusHp,
  kStatusHpMax,
  kStatusMp,
  kStatusMpMax,
  kStatusExperience,
  kStatusLevel,
  kStatusX,  // shown coordinate: stored + 7
  kStatusY,
  kStatusMoney,
  kStatusLoad,
  kStatusMapGroup,
  kStatusMapNumber,
  kStatusCount,
};

using CharacterStatus = std::array<int32_t, kStatusCount>;

// The character's position; the teleport writes both.
constexpr std::string_view kPositionXAddress = "005721FC";
constexpr std::string_view kPositionYAddress = "00572200";

// The game addresses of the twelve values, in reading order.
constexpr std::array<std::string_view, kStatusCount> kStatusAddressTexts = {
    "00572258",        "0057225c",        "00572260", "00572264", "005722B4", "005722B8",
    kPositionXAddress, kPositionYAddress, "005722A8", "005722A4", "00572150", "00572154"};

// Between a coordinate as stored in the game and as shown to the user:
// shown = stored + 7, written = target - 7.
constexpr int32_t kCoordinateBias = 7;

// Which of the twelve reads succeeded (a failed one holds -1).
using StatusReadOk = std::array<bool, kStatusCount>;

// One cycle's result as the guards see it.
struct StatusReading {
  uint64_t sequence = 0;  // 0: no cycle has run yet
  GameTarget target;      // the game attached in the cycle
  bool loaded = false;    // the game window existed
  CharacterStatus values{};
  StatusReadOk readOk{};
};

class StatusBoard {
 public:
  // Called by the monitor once per cycle; wakes every waiting guard.
  void Publish(const GameTarget& target, bool loaded, const CharacterStatus& values,
               const StatusReadOk& readOk);
  StatusReading Latest() const;
  // Blocks until a reading newer than `seen` exists or `stop` is set (read
  // under the board's lock, so set it and call WakeAll). Nothing on stop.
  std::optional<StatusReading> WaitNewer(uint64_t seen, const std::atomic<bool>& stop);
  void WakeAll();

 private:
  mutable Mutex mutex_;
  CondVar changed_;
  StatusReading latest_;
};

}  // namespace ravelin
