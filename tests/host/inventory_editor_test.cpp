#include "editor/inventory_editor.h"

#include <gtest/gtest.h>

#include "editor/memory_map.h"
#include "tests/support/fake_process_port.h"
#include "tests/support/typed_number_cases.h"
#include "ui/convert.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::FakeProcessPort;
using testing::Transfer;

constexpr uint32_t kLoadOrder[] = {0x00, 0x04, 0x08, 0x0C, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x28, 0x2C,
                                   0x38, 0x40, 0x3C, 0x48, 0x50, 0x54, 0x58, 0x34, 0x30, 0x5C};

uint32_t FieldAt(int slot, uint32_t offset) {
  return 0x572D5C + 0x84 * slot + offset;
}

class InventoryEditorTest : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 77;
  void SetUp() override {
    port.AddProcess(kGame);
    Attach();
    BindInventoryEditor(form, access);
  }
  // A distinct value in every known field of the slot.
  void FillSlot(int slot) {
    for (uint32_t offset : kLoadOrder) {
      port.PokeInt32(kGame, FieldAt(slot, offset), static_cast<int32_t>(slot * 1000 + offset));
    }
  }
  std::vector<std::pair<uint32_t, int32_t>> Writes() const { return port.Int32Writes(); }

  FakeProcessPort port;
  GameAttachment attached;
  GameAccess access{port, attached};
  void Attach(int32_t pid = kGame) { testing::AttachTo(attached, port, pid); }
  HeadlessForm form;
};

TEST_F(InventoryEditorTest, PickingASlotShowsEveryFieldInOrderAndWritesTheBoxesBack) {
  for (int slot : {0, 6, 20, 25, 35}) {
    FillSlot(slot);
    port.PokeInt32(kGame, FieldAt(slot, 0x5C), slot % 16);
    port.ClearTransfers();
    form.Pick(L"组合框_道具栏", slot);

    std::vector<uint32_t> reads;
    for (const Transfer& t : port.Transfers()) {
      if (t.kind == Transfer::kRead) reads.push_back(t.address);
    }
    ASSERT_EQ(reads.size(), std::size(kLoadOrder));
    for (size_t i = 0; i < reads.size(); ++i) EXPECT_EQ(reads[i], FieldAt(slot, kLoadOrder[i]));

    // The 20 boxes are written back with what they show; the skill and the
    // trait are not.
    std::vector<std::pair<uint32_t, int32_t>> expected;
    for (const SlotField& field : kSlotFields) {
      const int32_t value = slot * 1000 + static_cast<int32_t>(field.offset);
      EXPECT_EQ(form.Text(field.box), Int32ToText(value)) << slot;
      expected.emplace_back(FieldAt(slot, field.offset), value);
    }
    EXPECT_EQ(Writes(), expected) << slot;
    EXPECT_EQ(form.Selection(L"组合框_附加技能"), slot % 16);
    EXPECT_EQ(port.OpenCount(), 0u);
  }
}

TEST_F(InventoryEditorTest, TypingWritesIntoTheSelectedSlotOnly) {
  const struct {
    int slot;
    std::wstring_view box;
    std::wstring_view text;
    uint32_t address;
    int32_t value;
  } cases[] = {
      {6, L"编辑框_防御MAX", L"30", 0x573094, 30},  {15, L"编辑框_魔", L"7", 0x57356C, 7},
      {35, L"编辑框_魔", L"9", 0x573FBC, 9},        {20, L"编辑框_准确", L"-4", 0x5737DC, -4},
      {25, L"编辑框_魔防min", L"2.9", 0x573A64, 2},
  };
  for (const auto& c : cases) {
    form.Pick(L"组合框_道具栏", c.slot);
    port.ClearTransfers();
    form.Paste(c.box, c.text);
    const std::vector<std::pair<uint32_t, int32_t>> one = {{c.address, c.value}};
    EXPECT_EQ(Writes(), one) << c.slot;
  }
  // A text with no digit writes nothing; any other, its conversion.
  for (const testing::TypedNumberCase& c : testing::kTypedNumberCases) {
    port.ClearTransfers();
    form.Paste(L"编辑框_HPP", c.text);
    std::vector<std::pair<uint32_t, int32_t>> expected;
    if (c.written) expected.emplace_back(FieldAt(25, 0x00), *c.written);
    EXPECT_EQ(Writes(), expected) << std::wstring(c.text);
  }
}

TEST_F(InventoryEditorTest, SkillAndTraitWriteTheirCodes) {
  form.Pick(L"组合框_道具栏", 7);
  port.ClearTransfers();
  form.Pick(L"组合框_附加技能", 7);  // 精神之盾
  form.Pick(L"组合框_附加技能", 0);  // 无
  form.Pick(L"组合框_道具栏", 0);
  port.ClearTransfers();
  std::vector<int> changes;
  for (const SlotField& field : kSlotFields) changes.push_back(form.ContentChangedCount(field.box));
  form.Click(L"单选框_急攻");
  form.Click(L"单选框_快攻");
  const std::vector<std::pair<uint32_t, int32_t>> traits = {{0x572D6C, 2}, {0x572D6C, 1}};
  EXPECT_EQ(Writes(), traits);
  for (size_t i = 0; i < kSlotFields.size(); ++i) {
    EXPECT_EQ(form.ContentChangedCount(kSlotFields[i].box), changes[i]);
  }
  EXPECT_EQ(port.PeekInt32(kGame, 0x573154), 0);
}

TEST_F(InventoryEditorTest, SkillSelectedOnlyForCodesZeroTo15) {
  const struct {
    int32_t stored;
    bool readable;
    int selected;
  } cases[] = {{15, true, 15}, {0, true, 0}, {16, true, 3}, {-1, true, 3}, {7, false, 3}};
  for (const auto& c : cases) {
    port.RemoveProcess(kGame);
    // The whole slot, or all of it but the skill field.
    port.AddProcess(kGame, FieldAt(14, 0), c.readable ? 0x84 : 0x5C);
    Attach();
    port.PokeInt32(kGame, FieldAt(14, 0x5C), c.stored);
    form.SetSelection(L"组合框_附加技能", 3);
    port.ClearTransfers();
    form.Pick(L"组合框_道具栏", 14);
    EXPECT_EQ(form.Selection(L"组合框_附加技能"), c.selected) << c.stored;
    for (const Transfer& t : port.Writes()) EXPECT_NE(t.address, FieldAt(14, 0x5C));
  }
  EXPECT_EQ(form.ItemText(L"组合框_附加技能", 15), L"太极炎阵");
}

TEST_F(InventoryEditorTest, AFailedReadShowsMinusOneAndIsNotWrittenBack) {
  // The game's memory ends inside slot 3: fields from 0x30 on cannot be read.
  port.RemoveProcess(kGame);
  port.AddProcess(kGame, 0x572000, FieldAt(3, 0x30) - 0x572000);
  Attach();
  FillSlot(3);
  form.SetSelection(L"组合框_附加技能", 5);
  form.Pick(L"组合框_道具栏", 3);
  std::vector<std::pair<uint32_t, int32_t>> expected;
  for (const SlotField& field : kSlotFields) {
    const bool readable = field.offset < 0x30;
    const int32_t value = 3000 + static_cast<int32_t>(field.offset);
    EXPECT_EQ(form.Text(field.box), readable ? Int32ToText(value) : L"-1");
    if (readable) expected.emplace_back(FieldAt(3, field.offset), value);
  }
  EXPECT_EQ(Writes(), expected);
  EXPECT_EQ(form.Selection(L"组合框_附加技能"), 5);

  // The game gone: every box -1, nothing written.
  Attach(kGame + 1);
  port.ClearTransfers();
  form.Pick(L"组合框_道具栏", 4);
  for (const SlotField& field : kSlotFields) EXPECT_EQ(form.Text(field.box), L"-1");
  EXPECT_TRUE(port.Writes().empty());
  EXPECT_EQ(port.OpenCount(), 0u);
}

TEST_F(InventoryEditorTest, WithNoSlotSelectedNothingHappens) {
  form.Paste(L"编辑框_HPP", L"12");
  form.Pick(L"组合框_附加技能", 4);
  form.Click(L"单选框_快攻");
  form.Click(L"单选框_急攻");
  form.Raise(L"组合框_道具栏", FormEvent::kSelectionChanged);
  EXPECT_TRUE(port.Transfers().empty());
  EXPECT_EQ(form.Text(L"编辑框_MPP"), L"0");
  EXPECT_EQ(form.Selection(L"组合框_附加技能"), 4);
}

TEST_F(InventoryEditorTest, NothingAtOrPastTheInventoryEndIsTouched) {
  form.Pick(L"组合框_道具栏", 35);
  for (const SlotField& field : kSlotFields) form.Type(field.box, L"9");
  form.Pick(L"组合框_附加技能", 15);
  form.Click(L"单选框_急攻");
  for (const Transfer& t : port.Transfers()) {
    if (t.kind == Transfer::kRead || t.kind == Transfer::kWrite) {
      EXPECT_LE(t.address + 4, 0x573FECu);
      EXPECT_GE(t.address, 0x573F68u);
    }
  }
}

}  // namespace
}  // namespace ravelin
