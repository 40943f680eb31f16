#include "editor/character_editor.h"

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

class CharacterEditorTest : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 77;
  void SetUp() override {
    port.AddProcess(kGame);
    Attach();
    BindCharacterEditor(form, access);
  }
  std::vector<std::pair<uint32_t, int32_t>> WritesAt() const { return port.Int32Writes(); }

  FakeProcessPort port;
  GameAttachment attached;
  GameAccess access{port, attached};
  void Attach(int32_t pid = kGame) { testing::AttachTo(attached, port, pid); }
  HeadlessForm form;
};

constexpr uint32_t kReadOrder[] = {0x5722A8, 0x5722B8, 0x57225C, 0x572264, 0x572280, 0x572284,
                                   0x572278, 0x57227C, 0x572270, 0x572274, 0x572268, 0x57226C,
                                   0x5722C0, 0x5722BC, 0x5722A4, 0x572258, 0x572260};

// Distinct values of both signs and all sizes.
int32_t Sample(size_t i) {
  return static_cast<int32_t>(0x9E3779B9u * static_cast<uint32_t>(i + 1));
}

TEST_F(CharacterEditorTest, ReadShowsAllSeventeenInOrderAndWritesEachBackUnchanged) {
  for (size_t i = 0; i < kCharacterFields.size(); ++i) {
    port.PokeInt32(kGame, ParseAddressText(kCharacterFields[i].address), Sample(i));
  }
  port.Poke(kGame, 0x572258, {0xFF, 0xFF, 0xFF, 0xFF});  // shown signed: -1, never 4294967295
  form.Click(L"按钮_读取数据");

  // Each field: open, read, close, then its write-back: open, write, close.
  const auto log = port.Transfers();
  ASSERT_EQ(log.size(), 17u * 6);
  for (size_t i = 0; i < 17; ++i) {
    const Transfer& read = log[i * 6 + 1];
    const Transfer& write = log[i * 6 + 4];
    EXPECT_EQ(read.kind, Transfer::kRead);
    EXPECT_EQ(read.address, kReadOrder[i]) << i;
    EXPECT_EQ(write.kind, Transfer::kWrite);
    EXPECT_EQ(write.address, kReadOrder[i]) << i;
  }
  EXPECT_EQ(port.OpenCount(), 0u);
  for (size_t i = 0; i < kCharacterFields.size(); ++i) {
    const CharacterField& field = kCharacterFields[i];
    const int32_t expected = field.address == "00572258" ? -1 : Sample(i);
    EXPECT_EQ(form.Text(field.box), Int32ToText(expected));
    EXPECT_EQ(port.PeekInt32(kGame, ParseAddressText(field.address)), expected);
    EXPECT_EQ(form.ContentChangedCount(field.box), 1);
  }
}

TEST_F(CharacterEditorTest, EveryKeystrokeWritesTheBoxAsANumber) {
  // Emptying the box to type a new number writes nothing: HP 0 would kill.
  form.Paste(L"编辑框_HP", L"");
  form.Type(L"编辑框_HP", L"1500");
  form.Type(L"编辑框_HP", L"\b\b\b\b");
  const std::vector<std::pair<uint32_t, int32_t>> typed = {
      {0x572258, 1},   {0x572258, 15}, {0x572258, 150}, {0x572258, 1500},
      {0x572258, 150}, {0x572258, 15}, {0x572258, 1}};
  EXPECT_EQ(WritesAt(), typed);

  // Typing "-5" into a box: the minus alone writes nothing.
  port.ClearTransfers();
  form.Paste(L"编辑框_HP", L"");
  form.Type(L"编辑框_HP", L"-5");
  const std::vector<std::pair<uint32_t, int32_t>> minusFive = {{0x572258, -5}};
  EXPECT_EQ(WritesAt(), minusFive);

  for (const testing::TypedNumberCase& c : testing::kTypedNumberCases) {
    port.ClearTransfers();
    form.Paste(L"编辑框_等级", c.text);
    std::vector<std::pair<uint32_t, int32_t>> expected;
    if (c.written) expected.emplace_back(0x5722B8, *c.written);
    EXPECT_EQ(WritesAt(), expected) << std::wstring(c.text);
  }
}

TEST_F(CharacterEditorTest, AFailedReadShowsMinusOneAndIsNotWrittenBack) {
  // A game whose memory holds only HP .. magic defence: the other five reads fail.
  port.RemoveProcess(kGame);
  port.AddProcess(kGame, 0x572258, 0x30);
  Attach();
  for (const CharacterField& field : kCharacterFields) {
    port.PokeInt32(kGame, ParseAddressText(field.address), 50);
  }
  form.Click(L"按钮_读取数据");

  std::vector<std::pair<uint32_t, int32_t>> expected;
  for (const CharacterField& field : kCharacterFields) {
    const uint32_t address = ParseAddressText(field.address);
    const bool readable = address < 0x572288;
    EXPECT_EQ(form.Text(field.box), readable ? L"50" : L"-1");
    if (readable) expected.emplace_back(address, 50);
  }
  EXPECT_EQ(WritesAt(), expected);

  // The skip covers that fill only: the user's next input is written.
  port.ClearTransfers();
  form.Paste(L"编辑框_金钱", L"100");
  ASSERT_EQ(port.Writes().size(), 1u);
  EXPECT_EQ(port.Writes()[0].address, 0x5722A8u);
}

TEST_F(CharacterEditorTest, WithTheGameGoneEveryBoxShowsMinusOneAndNothingIsWritten) {
  for (int32_t pid : {kGame + 1, -1}) {  // a closed game, then no game at all
    Attach(pid);
    port.ClearTransfers();
    form.Click(L"按钮_读取数据");
    for (const CharacterField& field : kCharacterFields) EXPECT_EQ(form.Text(field.box), L"-1");
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_EQ(port.OpenCount(), 0u);
  }
  EXPECT_EQ(port.PeekInt32(kGame, 0x5722A8), 0);
}

}  // namespace
}  // namespace ravelin
