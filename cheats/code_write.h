// Writing machine code into the running game so that no thread ever runs a
// half-written instruction: the writes land while every thread of the game
// is suspended and none of them is executing inside the bytes concerned,
// and a list lands whole or not at all.
#pragma once

#include <cstdint>
#include <span>

#include "cheats/code_writer_port.h"
#include "gamelink/game_access.h"

namespace ravelin {

// One contiguous run of bytes, written by one transfer.
struct CodeWrite {
  uint32_t address;
  PatchBytes bytes;
};

enum class CodeWriteResult {
  kWritten,
  kBusy,         // a thread stayed inside the bytes through every try
  kNoAccess,     // no game, or its threads could not be suspended or read
  kGameChanged,  // the game is no longer the one the handler started with
  kWriteFailed,  // a write failed; what was there before is back
  kTorn,         // a write failed and putting the old bytes back failed too
};

// How often the threads are suspended and looked at before giving up.
inline constexpr int kCodeWriteAttempts = 25;

// With the game's threads held: reads what each run covers, writes the runs
// in order, one transfer each, and when one fails puts back what was read,
// newest first, before any thread runs again. Then flushes the instruction
// cache and resumes every thread (in all cases). The game stays attached and
// its process held (its id given to no other) throughout.
CodeWriteResult WriteCodeHeld(const GameSession& game, CodeWriterPort& writer,
                              std::span<const CodeWrite> writes);

}  // namespace ravelin
