// Where the game keeps the character attributes and the inventory. Every
// address is held as AddressText and turned into a number right before each
// transfer; the inventory addresses come from the slot rule, not a table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravelin {

struct CharacterField {
  std::wstring_view box;
  std::string_view address;  // AddressText
};

// The 17 attributes, in the order the character editor reads them.
inline constexpr std::array<CharacterField, 17> kCharacterFields = {{
    {L"编辑框_金钱", "005722A8"},
    {L"编辑框_等级", "005722B8"},
    {L"编辑框_HPMAX", "0057225C"},
    {L"编辑框_MPMAX", "00572264"},
    {L"编辑框_魔防小", "00572280"},
    {L"编辑框_魔防大", "00572284"},
    {L"编辑框_防御小", "00572278"},
    {L"编辑框_防御大", "0057227C"},
    {L"编辑框_魔法小", "00572270"},
    {L"编辑框_魔法大", "00572274"},
    {L"编辑框_攻击小", "00572268"},
    {L"编辑框_攻击大", "0057226C"},
    {L"编辑框_技能点", "005722C0"},
    {L"编辑框_属性点", "005722BC"},
    {L"编辑框_负重", "005722A4"},
    {L"编辑框_HP", "00572258"},
    {L"编辑框_MP", "00572260"},
}};

// 36 records of 0x84 bytes from 0x572D5C, numbered row by row, six to a row;
// the inventory ends just below 0x573FEC.
inline constexpr uint32_t kInventoryBase = 0x572D5C;
inline constexpr uint32_t kSlotStride = 0x84;
inline constexpr int kSlotCount = 36;
inline constexpr uint32_t kInventoryEnd = kInventoryBase + kSlotStride * kSlotCount;

struct SlotField {
  std::wstring_view box;
  uint32_t offset;
};

// The 20 item fields shown in edit boxes, in the order the inventory editor
// reads them.
inline constexpr std::array<SlotField, 20> kSlotFields = {{
    {L"编辑框_HPP", 0x00},     {L"编辑框_MPP", 0x04},     {L"编辑框_APMIN", 0x08},
    {L"编辑框_APMAX", 0x0C},   {L"编辑框_魔法MIN", 0x14}, {L"编辑框_魔法MAX", 0x18},
    {L"编辑框_防御MIN", 0x1C}, {L"编辑框_防御MAX", 0x20}, {L"编辑框_魔防min", 0x24},
    {L"编辑框_魔防MAX", 0x28}, {L"编辑框_躲避", 0x2C},    {L"编辑框_吸血", 0x38},
    {L"编辑框_幸运", 0x40},    {L"编辑框_麻痹", 0x3C},    {L"编辑框_锻造", 0x48},
    {L"编辑框_攻", 0x50},      {L"编辑框_魔", 0x54},      {L"编辑框_所需等级", 0x58},
    {L"编辑框_重量", 0x34},    {L"编辑框_准确", 0x30},
}};

// 1 for 快攻, 2 for 急攻; written, never read.
inline constexpr uint32_t kTraitOffset = 0x10;
// The position in the attached-skill list, 0..15.
inline constexpr uint32_t kSkillOffset = 0x5C;
inline constexpr int kSkillCount = 16;

bool IsSlotIndex(int slot);

// The AddressText of a known field of slot 0..35 ("00572D5C" for slot 0,
// offset 0). Nothing for any other slot or for an offset the trainer never
// touches, so no caller can reach past the fields it knows.
std::optional<std::string> SlotFieldAddress(int slot, uint32_t offset);

}  // namespace ravelin
