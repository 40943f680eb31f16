// Writing machine code into the running game so that no thread ever runs a
// half-written instruction: the writes land while every thread of the game
// is suspended and none of them is executing inside the bytes concerned.
#pragma once

#include <cstdint>
#include <span>

#include "cheats/code_writer_port.h"
#include "gamelink/game_access.h"

namespace ravelin {

struct CodeWrite {
  uint32_t address;
  PatchBytes bytes;
};

enum class CodeWriteResult {
  kWritten,
  kBusy,         // a thread stayed inside the bytes through every try
  kNoAccess,     // the game's threads could not be suspended or read
  kWriteFailed,  // a write failed; the ones after it were not made
};

// How often the threads are suspended and looked at before giving up.
inline constexpr int kCodeWriteAttempts = 25;

// Makes the writes in order, one transfer each, with the threads held, then
// flushes the instruction cache and resumes every thread (in all cases).
// The first failed write ends the list, so a site is never redirected into
// a piece that is not complete, and a piece is never cleared while a site
// that failed to be restored still jumps into it.
CodeWriteResult WriteCodeHeld(ProcessPort& port, CodeWriterPort& writer, int32_t pid,
                              std::span<const CodeWrite> writes);

}  // namespace ravelin
