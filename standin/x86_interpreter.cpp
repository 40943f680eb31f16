/*
 * Executes a small subset of 32-bit x86 one instruction at a time against a register set and
 * memory callbacks supplied by the caller. CallGuest lays out a call frame, then Run repeats Step
 * until the routine returns, faults or uses up its budget. Step fetches bytes through eip, which
 * moves forward with each fetch, so operands must be fetched in encoding order. Helpers return
 * false on failure after recording the reason in fault_, which Run hands back.
 */
#include "standin/x86_interpreter.h"

#include <cstring>

namespace ravelin::standin {
namespace {

// Planted as the return address. Run compares eip with it before fetching, so memory at this
// address is never read.
constexpr uint32_t kReturnSentinel = 0xFFFFFFF0u;
// The order is the x86 register encoding, so a three-bit field from an instruction indexes
// cpu_.reg directly.
enum { kEax, kEcx, kEdx, kEbx, kEsp, kEbp, kEsi, kEdi };

class Machine {
 public:
  Machine(Cpu& cpu, const GuestMemory& memory) : cpu_(cpu), memory_(memory) {}

  RunResult Run(int maxInstructions) {
    // The return check precedes each step, so a routine of 5 instructions needs a budget of at
    // least 6.
    for (int n = 0; n < maxInstructions; ++n) {
      if (cpu_.eip == kReturnSentinel) return RunResult::kReturned;
      if (!Step()) return fault_;
    }
    return RunResult::kTooLong;
  }

  bool Push(uint32_t value) {
    // esp drops before the write and stays lowered if the write fails.
    cpu_.reg[kEsp] -= 4;
    return Write32(cpu_.reg[kEsp], value);
  }

 private:
  bool Fail(RunResult why) {
    fault_ = why;
    return false;
  }
  bool Read(uint32_t address, void* out, uint32_t size) {
    return memory_.read(address, out, size) || Fail(RunResult::kBadAccess);
  }
  bool Read32(uint32_t address, uint32_t& value) {
    uint8_t b[4];
    if (!Read(address, b, 4)) return false;
    // Little-endian. The top byte is widened to unsigned first, because shifting it as an int
    // could reach the sign bit.
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool Write32(uint32_t address, uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return memory_.write(address, b, 4) || Fail(RunResult::kBadAccess);
  }
  bool Fetch8(uint8_t& value) {
    if (!Read(cpu_.eip, &value, 1)) return Fail(RunResult::kBadAccess);
    cpu_.eip += 1;
    return true;
  }
  bool Fetch32(uint32_t& value) {
    if (!Read32(cpu_.eip, value)) return false;
    cpu_.eip += 4;
    return true;
  }

  // A decoded ModRM operand: a register, or a memory address.
  struct Operand {
    bool isRegister;
    int reg;
    uint32_t address;
  };

  // Splits the byte into mod, reg and rm, then consumes any SIB byte and displacement, leaving eip
  // at the immediate if there is one. For example, 0x45 gives mod 1, reg 0 and rm 5: eax with ebp
  // plus an 8-bit displacement.
  bool DecodeModRm(int& regField, Operand& rm) {
    uint8_t modrm;
    if (!Fetch8(modrm)) return false;
    const int mod = modrm >> 6;
    regField = (modrm >> 3) & 7;
    const int base = modrm & 7;
    if (mod == 3) {
      rm = {true, base, 0};
      return true;
    }
    uint32_t address = 0;
    if (base == 4) {  // SIB
      uint8_t sib;
      if (!Fetch8(sib)) return false;
      const int scale = sib >> 6, index = (sib >> 3) & 7, sibBase = sib & 7;
      // With mod 0, base 5 means a bare 32-bit displacement instead of ebp.
      if (sibBase == 5 && mod == 0) {
        if (!Fetch32(address)) return false;
      } else {
        address = cpu_.reg[sibBase];
      }
      // Index 4 means no index, so esp can't be scaled. SIB 0x88 gives eax + ecx * 4.
      if (index != 4) address += cpu_.reg[index] << scale;
    } else if (base == 5 && mod == 0) {
      if (!Fetch32(address)) return false;
    } else {
      address = cpu_.reg[base];
    }
    if (mod == 1) {
      uint8_t d;
      if (!Fetch8(d)) return false;
      // Sign-extended, so 0xFC becomes 0xFFFFFFFC and the wrapping addition subtracts 4.
      address += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(d)));
    } else if (mod == 2) {
      uint32_t d;
      if (!Fetch32(d)) return false;
      address += d;
    }
    rm = {false, 0, address};
    return true;
  }

  bool Load(const Operand& op, uint32_t& value) {
    if (op.isRegister) {
      value = cpu_.reg[op.reg];
      return true;
    }
    return Read32(op.address, value);
  }
  bool Store(const Operand& op, uint32_t value) {
    if (op.isRegister) {
      cpu_.reg[op.reg] = value;
      return true;
    }
    return Write32(op.address, value);
  }

  // The arithmetic the pieces use; sets the flags as the CPU does.
  uint32_t Alu(int operation, uint32_t a, uint32_t b) {
    uint32_t r = 0;
    switch (operation) {
      case 0:  // add
        r = a + b;
        cpu_.cf = r < a;
        // Signed overflow: both operands differ in sign from the result. 0x7FFFFFFF + 1 sets of
        // but not cf; 0xFFFFFFFF + 1 sets cf but not of.
        cpu_.of = ((a ^ r) & (b ^ r)) >> 31;
        break;
      case 5:  // sub
      case 7:  // cmp
        r = a - b;
        cpu_.cf = a < b;
        cpu_.of = ((a ^ b) & (a ^ r)) >> 31;
        break;
      case 6:  // xor
        r = a ^ b;
        cpu_.cf = cpu_.of = false;
        break;
      default:
        break;
    }
    cpu_.zf = r == 0;
    cpu_.sf = r >> 31;
    return r;
  }

  bool Step() {
    uint8_t op;
    if (!Fetch8(op)) return false;
    int regField;
    Operand rm;
    uint32_t value, other;
    switch (op) {
      case 0x90:  // nop
        return true;
      case 0x01:    // add r/m32, r32
      case 0x29:    // sub r/m32, r32
      case 0x31:    // xor r/m32, r32
      case 0x39: {  // cmp r/m32, r32
        if (!DecodeModRm(regField, rm) || !Load(rm, value)) return false;
        const int operation = op == 0x01 ? 0 : op == 0x29 ? 5 : op == 0x31 ? 6 : 7;
        const uint32_t r = Alu(operation, value, cpu_.reg[regField]);
        // cmp keeps only the flags; the others write the result back.
        return operation == 7 || Store(rm, r);
      }
      case 0x89:  // mov r/m32, r32
        return DecodeModRm(regField, rm) && Store(rm, cpu_.reg[regField]);
      case 0x8B:  // mov r32, r/m32
        if (!DecodeModRm(regField, rm) || !Load(rm, value)) return false;
        cpu_.reg[regField] = value;
        return true;
      case 0x8D:  // lea r32, m
        if (!DecodeModRm(regField, rm) || rm.isRegister) return Fail(RunResult::kBadInstruction);
        cpu_.reg[regField] = rm.address;
        return true;
      case 0x81:  // add/sub/xor/cmp r/m32, imm32
        // The immediate follows the ModRM displacement, so it is fetched after decoding.
        if (!DecodeModRm(regField, rm) || !Fetch32(other) || !Load(rm, value)) return false;
        if (regField != 0 && regField != 5 && regField != 6 && regField != 7) {
          return Fail(RunResult::kBadInstruction);
        }
        value = Alu(regField, value, other);
        return regField == 7 || Store(rm, value);
      case 0xC7:  // mov r/m32, imm32
        if (!DecodeModRm(regField, rm) || regField != 0) return Fail(RunResult::kBadInstruction);
        return Fetch32(value) && Store(rm, value);
      case 0xC3:  // ret
        if (!Read32(cpu_.reg[kEsp], value)) return false;
        cpu_.reg[kEsp] += 4;
        cpu_.eip = value;
        return true;
      case 0xC9:  // leave
        cpu_.reg[kEsp] = cpu_.reg[kEbp];
        if (!Read32(cpu_.reg[kEsp], value)) return false;
        cpu_.reg[kEbp] = value;
        cpu_.reg[kEsp] += 4;
        return true;
      case 0xE9:  // jmp rel32
        if (!Fetch32(value)) return false;
        // Relative to the next instruction, since eip has already passed the operand: a jump at
        // 0x1000 with 0x10 lands at 0x1015. Backward jumps rely on wraparound.
        cpu_.eip += value;
        return true;
      case 0x0F: {
        uint8_t op2;
        if (!Fetch8(op2)) return false;
        if (op2 == 0x94) {  // sete r/m8 (register form only)
          // Encodings 4 to 7 would name ah, ch, dh and bh, not the low bytes handled here.
          if (!DecodeModRm(regField, rm) || !rm.isRegister || rm.reg > 3) {
            return Fail(RunResult::kBadInstruction);
          }
          cpu_.reg[rm.reg] = (cpu_.reg[rm.reg] & ~0xFFu) | (cpu_.zf ? 1u : 0u);
          return true;
        }
        if (op2 == 0xB6) {  // movzx r32, r/m8 (low byte registers only)
          if (!DecodeModRm(regField, rm) || !rm.isRegister || rm.reg > 3) {
            return Fail(RunResult::kBadInstruction);
          }
          cpu_.reg[regField] = cpu_.reg[rm.reg] & 0xFF;
          return true;
        }
        return Fail(RunResult::kBadInstruction);
      }
      default:
        break;
    }
    // Passed by value, so push esp stores the value from before the decrement.
    if (op >= 0x50 && op <= 0x57) return Push(cpu_.reg[op - 0x50]);
    if (op >= 0x58 && op <= 0x5F) {
      if (!Read32(cpu_.reg[kEsp], value)) return false;
      cpu_.reg[kEsp] += 4;
      // Written after esp is adjusted, so pop esp ends with the popped value.
      cpu_.reg[op - 0x58] = value;
      return true;
    }
    if (op >= 0xB8 && op <= 0xBF) {
      if (!Fetch32(value)) return false;
      cpu_.reg[op - 0xB8] = value;
      return true;
    }
    return Fail(RunResult::kBadInstruction);
  }

  // Both are references: register changes reach the caller, even those made before a fault, and
  // both objects must outlive the machine.
  Cpu& cpu_;
  const GuestMemory& memory_;
  RunResult fault_ = RunResult::kBadInstruction;
};

}  // namespace

RunResult CallGuest(Cpu& cpu, const GuestMemory& memory, uint32_t entry, uint32_t argument,
                    uint32_t stackTop, int maxInstructions) {
  cpu.reg[kEsp] = stackTop;
  Machine machine(cpu, memory);
  // The argument goes first, so with stackTop 0x1000 it sits at 0xFFC and the return address at
  // 0xFF8, giving the routine its argument at esp + 4. The argument is still on the stack after a
  // plain ret.
  if (!machine.Push(argument) || !machine.Push(kReturnSentinel)) return RunResult::kBadAccess;
  cpu.eip = entry;
  return machine.Run(maxInstructions);
}

}  // namespace ravelin::standin
