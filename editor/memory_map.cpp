#include "editor/memory_map.h"

#include <algorithm>
#include <cstdio>

namespace ravelin {
namespace {

bool IsKnownSlotOffset(uint32_t offset) {
  if (offset == kTraitOffset || offset == kSkillOffset) return true;
  return std::any_of(kSlotFields.begin(), kSlotFields.end(),
                     [offset](const SlotField& field) { return field.offset == offset; });
}

}  // namespace

bool IsSlotIndex(int slot) {
  return slot >= 0 && slot < kSlotCount;
}

std::optional<std::string> SlotFieldAddress(int slot, uint32_t offset) {
  if (!IsSlotIndex(slot) || !IsKnownSlotOffset(offset)) return std::nullopt;
  const uint32_t address = kInventoryBase + kSlotStride * static_cast<uint32_t>(slot) + offset;
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(address));
  return std::string(text);
}

}  // namespace ravelin
