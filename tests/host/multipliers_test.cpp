#include "cheats/multipliers.h"

#include <gtest/gtest.h>

#include "cheats/code_patches.h"
#include "tests/support/fake_code_writer_port.h"
#include "tests/support/fake_process_port.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::CodeWriterEvent;
using testing::FakeCodeWriterPort;
using testing::FakeProcessPort;

const PatchSwitch& Switch(std::wstring_view box) {
  for (const PatchSwitch& s : PatchSwitches()) {
    if (s.box == box) return s;
  }
  throw std::out_of_range("no switch");
}

class MultiplierTest : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 77;
  void SetUp() override {
    port.AddProcess(kGame);
    testing::AttachTo(attached, port, kGame);
    BindMultipliers(form, game, writer);
  }
  // The switch in force in the game, its piece holding amount.
  void PutInForce(std::wstring_view gate, int32_t amount = 100) {
    const PatchSwitch& s = Switch(gate);
    port.Poke(kGame, kCodeAreaBegin, std::vector<uint8_t>(kCodeAreaEnd - kCodeAreaBegin));
    for (const PatchWrite& step : s.on) {
      port.Poke(kGame, ParseAddressText(step.address),
                std::vector<uint8_t>(step.bytes.begin(), step.bytes.begin() + step.size));
    }
    port.PokeInt32(kGame, s.piece + kAmountOffset, amount);
    port.ClearTransfers();
  }
  // The values written, in order, each as one 4-byte transfer at address.
  std::vector<int32_t> WrittenAt(uint32_t address) const {
    std::vector<int32_t> values;
    for (const auto& [at, value] : port.Int32Writes()) {
      EXPECT_EQ(at, address);
      EXPECT_NE(value, FakeProcessPort::kNotFourBytes);
      values.push_back(value);
    }
    return values;
  }

  FakeProcessPort port;
  GameAttachment attached;
  GameAccess game{port, attached};
  FakeCodeWriterPort writer{port};
  HeadlessForm form;
};

TEST_F(MultiplierTest, EachBoxWritesItsOwnPiecesAmountOnlyWhileItsSwitchIsOn) {
  const struct {
    std::wstring_view box, gate;
    uint32_t immediate;
  } boxes[] = {
      {L"编辑框_经验倍数1", L"选择框_经验倍数1", 0x16E01B},
      {L"编辑框_经验倍数2", L"选择框_经验倍数2", 0x16E01A},
      {L"编辑框_金钱倍数1", L"选择框_金钱倍数1", 0x16E02A},
      {L"编辑框_金钱倍数2", L"选择框_金钱倍数2", 0x16E02A},
  };
  for (const auto& b : boxes) {
    EXPECT_EQ(Switch(b.gate).piece + kAmountOffset, b.immediate);
    PutInForce(b.gate);
    form.Paste(b.box, L"7");
    form.Type(b.box, L"\b9");
    EXPECT_TRUE(port.Transfers().empty());
    form.SetChecked(b.gate, true);
    writer.ClearEvents();
    form.Paste(b.box, L"12");
    form.Type(b.box, L"x");  // dropped by the box, no change
    EXPECT_EQ(WrittenAt(b.immediate), (std::vector<int32_t>{1200}));
    // Written like any code: with the game's threads held.
    EXPECT_EQ(writer.Count(CodeWriterEvent::kSuspend), 1u);
    EXPECT_EQ(writer.Count(CodeWriterEvent::kResume), 1u);
    EXPECT_EQ(port.OpenCount(), 0u);
    form.SetChecked(b.gate, false);
  }
}

// The box holds what is written: its text is limited to 0..255 on every
// change, not only when the focus leaves.
TEST_F(MultiplierTest, TheBoxHoldsWhatIsWritten) {
  const struct {
    std::wstring_view pasted, held;
    int32_t amount;
  } cases[] = {
      {L"1", L"1", 100},   {L"255", L"255", 25500}, {L"", L"", 0},     {L"1.5", L"1", 100},
      {L"-5", L"", 0},     {L"300", L"255", 25500}, {L"0", L"", 0},    {L" 4abc", L"4", 400},
      {L"1e2", L"1", 100}, {L"abc", L"", 0},        {L"２５", L"", 0}, {L"21474837", L"255", 25500},
  };
  PutInForce(L"选择框_金钱倍数2");
  form.SetChecked(L"选择框_金钱倍数2", true);
  for (const auto& c : cases) {
    const std::string shown(c.pasted.begin(), c.pasted.end());
    form.Paste(L"编辑框_金钱倍数2", L"9");
    port.ClearTransfers();
    form.Paste(L"编辑框_金钱倍数2", c.pasted);
    EXPECT_EQ(form.Text(L"编辑框_金钱倍数2"), c.held) << shown;
    EXPECT_EQ(WrittenAt(0x16E02A), (std::vector<int32_t>{c.amount})) << shown;
  }
  // Unchecked, the box is still limited.
  form.SetChecked(L"选择框_金钱倍数2", false);
  form.Paste(L"编辑框_金钱倍数2", L"-5");
  EXPECT_EQ(form.Text(L"编辑框_金钱倍数2"), L"");
}

TEST_F(MultiplierTest, WritesFollowTyping) {
  PutInForce(L"选择框_金钱倍数1");
  form.Paste(L"编辑框_金钱倍数1", L"");
  form.SetChecked(L"选择框_金钱倍数1", true);
  port.ClearTransfers();
  form.Type(L"编辑框_金钱倍数1",
            L"3000");  // 300 is held as 255; the fourth digit is over the limit
  form.Leave(L"编辑框_金钱倍数1");
  EXPECT_EQ(WrittenAt(0x16E02A), (std::vector<int32_t>{300, 3000, 25500}));
  EXPECT_EQ(form.Text(L"编辑框_金钱倍数1"), L"255");
}

// The amount goes only into the gate's own piece in force: not over the
// game's own code, not into the other set's piece, not into foreign bytes.
TEST_F(MultiplierTest, WritesOnlyIntoItsOwnPieceInForce) {
  form.SetChecked(L"选择框_金钱倍数1", true);
  const std::function<void()> scenes[] = {
      [] {},                                        // nothing in force
      [this] { PutInForce(L"选择框_金钱倍数2"); },  // the set-2 piece
      [this] {                                      // ours with a foreign byte
        PutInForce(L"选择框_金钱倍数1");
        port.Poke(kGame, 0x16E025, {0x1D});
      },
  };
  for (const auto& scene : scenes) {
    scene();
    port.ClearTransfers();
    form.Paste(L"编辑框_金钱倍数1", L"5");
    EXPECT_TRUE(port.Writes().empty());
  }
  PutInForce(L"选择框_金钱倍数1", 31400);  // any amount in the piece is its own
  form.Paste(L"编辑框_金钱倍数1", L"6");
  EXPECT_EQ(WrittenAt(0x16E02A), (std::vector<int32_t>{600}));
}

TEST_F(MultiplierTest, NoGameMeansNoWrite) {
  PutInForce(L"选择框_经验倍数1");
  form.SetChecked(L"选择框_经验倍数1", true);
  for (int32_t none : {-1, 0, FakeProcessPort::kOwnPid}) {
    testing::AttachTo(attached, port, none);
    form.Paste(L"编辑框_经验倍数1", L"5");
    form.Paste(L"编辑框_经验倍数1", L"6");
  }
  EXPECT_TRUE(port.Transfers().empty());
  EXPECT_TRUE(writer.Events().empty());
}

}  // namespace
}  // namespace ravelin
