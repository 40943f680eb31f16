// A small interpreter for the 32-bit x86 instructions the game's patch sites
// and the trainer's patch pieces are made of. The 64-bit stand-in cannot run
// 32-bit code natively, so it runs the bytes at the sites through this: a
// patched site really jumps into the code area, and a wrong byte faults just
// as it would crash the game.
#pragma once

#include <cstdint>
#include <functional>

namespace ravelin::standin {

struct Cpu {
  uint32_t reg[8] = {};  // eax ecx edx ebx esp ebp esi edi
  uint32_t eip = 0;
  bool zf = false, sf = false, cf = false, of = false;
};

enum class RunResult { kReturned, kBadInstruction, kBadAccess, kTooLong };

// Memory access of the interpreted code: false for an address it may not touch.
struct GuestMemory {
  std::function<bool(uint32_t address, void* out, uint32_t size)> read;
  std::function<bool(uint32_t address, const void* data, uint32_t size)> write;
};

// Calls the cdecl routine at entry with one argument on the stack whose top is
// stackTop, and runs until it returns. eax holds the result.
RunResult CallGuest(Cpu& cpu, const GuestMemory& memory, uint32_t entry, uint32_t argument,
                    uint32_t stackTop, int maxInstructions = 10000);

}  // namespace ravelin::standin
