#include "editor/memory_map.h"

#include <gtest/gtest.h>

#include <set>

#include "gamelink/game_access.h"
#include "ui/control_table.h"

namespace ravelin {
namespace {

uint32_t SlotAddress(int slot, uint32_t offset) {
  const auto text = SlotFieldAddress(slot, offset);
  EXPECT_TRUE(text.has_value()) << slot << " " << offset;
  return text ? ParseAddressText(*text) : 0;
}

TEST(MemoryMapTest, SlotRuleGivesTheWorkedExamplesAndTheCorners) {
  const struct {
    int slot;
    uint32_t offset;
    uint32_t address;
  } cases[] = {
      // Worked examples.
      {0, 0x00, 0x572D5C},
      {35, 0x5C, 0x573FC4},
      {20, 0x30, 0x5737DC},
      {25, 0x24, 0x573A64},
      {14, 0x5C, 0x5734F0},
      {7, 0x5C, 0x573154},
      {15, 0x00, 0x573518},
      {6, 0x20, 0x573094},
      {15, 0x54, 0x57356C},
      {35, 0x54, 0x573FBC},
      {0, 0x10, 0x572D6C},
      {35, 0x00, 0x573F68},
      // Slots 0, 15, 35 by offsets 0x00, 0x30, 0x5C.
      {0, 0x30, 0x572D8C},
      {0, 0x5C, 0x572DB8},
      {15, 0x30, 0x573548},
      {15, 0x5C, 0x573574},
      {35, 0x30, 0x573F98},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlotAddress(c.slot, c.offset), c.address) << c.slot << " " << c.offset;
  }
  // Held as eight upper-case hex digits.
  EXPECT_EQ(SlotFieldAddress(0, 0x00), "00572D5C");
}

TEST(MemoryMapTest, NoAddressOutsideTheKnownFieldsOfSlotsZeroTo35) {
  for (int slot : {-1, 36, 100, -36}) EXPECT_FALSE(SlotFieldAddress(slot, 0x00)) << slot;
  for (uint32_t offset : {0x44u, 0x4Cu, 0x60u, 0x80u, 0x84u, 0x01u, 0x1000u}) {
    EXPECT_FALSE(SlotFieldAddress(0, offset)) << offset;
  }
  // Every field of every slot lies wholly below the end of the inventory.
  int known = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    for (uint32_t offset = 0; offset < kSlotStride; ++offset) {
      if (auto text = SlotFieldAddress(slot, offset)) {
        ++known;
        EXPECT_LE(ParseAddressText(*text) + 4, 0x573FECu);
        EXPECT_GE(ParseAddressText(*text), kInventoryBase);
      }
    }
  }
  EXPECT_EQ(known, kSlotCount * 22);
  EXPECT_EQ(kInventoryEnd, 0x573FECu);
}

TEST(MemoryMapTest, CharacterFieldsMatchTheirBoxes) {
  const struct {
    std::wstring_view box;
    uint32_t address;
  } expected[] = {
      {L"编辑框_HP", 0x572258},     {L"编辑框_HPMAX", 0x57225C},  {L"编辑框_MP", 0x572260},
      {L"编辑框_MPMAX", 0x572264},  {L"编辑框_攻击小", 0x572268}, {L"编辑框_攻击大", 0x57226C},
      {L"编辑框_魔法小", 0x572270}, {L"编辑框_魔法大", 0x572274}, {L"编辑框_防御小", 0x572278},
      {L"编辑框_防御大", 0x57227C}, {L"编辑框_魔防小", 0x572280}, {L"编辑框_魔防大", 0x572284},
      {L"编辑框_负重", 0x5722A4},   {L"编辑框_金钱", 0x5722A8},   {L"编辑框_等级", 0x5722B8},
      {L"编辑框_属性点", 0x5722BC}, {L"编辑框_技能点", 0x5722C0},
  };
  ASSERT_EQ(std::size(expected), kCharacterFields.size());
  for (const auto& e : expected) {
    int found = 0;
    for (const CharacterField& field : kCharacterFields) {
      if (field.box != e.box) continue;
      ++found;
      EXPECT_EQ(ParseAddressText(field.address), e.address);
      EXPECT_EQ(field.address.size(), 8u);
    }
    EXPECT_EQ(found, 1);
  }
}

TEST(MemoryMapTest, EveryBoxIsAnEditBoxOfTheWindowThatReportsChanges) {
  std::vector<std::wstring_view> boxes;
  for (const auto& field : kCharacterFields) boxes.push_back(field.box);
  for (const auto& field : kSlotFields) boxes.push_back(field.box);
  for (std::wstring_view box : boxes) {
    const ControlRow* row = FindControl(box);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, ControlKind::kEdit);
    EXPECT_EQ(row->event, FormEvent::kContentChanged);
    EXPECT_FALSE(row->flags & kMultiLine);
  }
  std::set<uint32_t> offsets;
  for (const auto& field : kSlotFields) offsets.insert(field.offset);
  EXPECT_EQ(offsets.size(), kSlotFields.size());
  for (uint32_t never : {0x10u, 0x44u, 0x4Cu, 0x5Cu}) EXPECT_EQ(offsets.count(never), 0u);
  EXPECT_LT(*offsets.rbegin(), 0x60u);
}

}  // namespace
}  // namespace ravelin
