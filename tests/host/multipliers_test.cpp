#include "cheats/multipliers.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/fake_process_port.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::FakeProcessPort;

class MultiplierTest : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 77;
  void SetUp() override {
    port.AddProcess(kGame);
    BindMultipliers(form, game);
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
  std::atomic<int32_t> pid{kGame};
  GameAccess game{port, pid};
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
    port.ClearTransfers();
    form.Paste(b.box, L"7");
    form.Type(b.box, L"\b9");
    EXPECT_TRUE(port.Transfers().empty());
    form.SetChecked(b.gate, true);
    form.Paste(b.box, L"12");
    form.Type(b.box, L"x");  // dropped by the box, no change
    EXPECT_EQ(WrittenAt(b.immediate), (std::vector<int32_t>{1200}));
    form.SetChecked(b.gate, false);
  }
}

TEST_F(MultiplierTest, TextBecomesTheAmount) {
  const struct {
    std::wstring_view text;
    int32_t amount;
  } cases[] = {
      {L"1", 100},     {L"255", 25500}, {L"", 0},        {L"1.5", 150},
      {L"0.01", 1},    {L"-3", -300},   {L"２５", 2500}, {L" 4abc", 400},
      {L"1e2", 10000}, {L"abc", 0},     {L"0.015", 1},   {L"21474837", -2147483596},
  };
  form.SetChecked(L"选择框_金钱倍数2", true);
  for (const auto& c : cases) {
    port.ClearTransfers();
    form.Paste(L"编辑框_金钱倍数2", c.text);
    EXPECT_EQ(WrittenAt(0x16E02A), (std::vector<int32_t>{c.amount}))
        << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(MultiplierTest, WritesFollowTypingAndTheClampOnLeaving) {
  form.Paste(L"编辑框_金钱倍数1", L"");
  form.Paste(L"编辑框_金钱倍数2", L"");
  form.SetChecked(L"选择框_金钱倍数1", true);
  form.SetChecked(L"选择框_金钱倍数2", true);
  port.ClearTransfers();
  form.Type(L"编辑框_金钱倍数1", L"3000");  // the fourth digit is over the limit
  form.Leave(L"编辑框_金钱倍数1");
  EXPECT_EQ(WrittenAt(0x16E02A), (std::vector<int32_t>{300, 3000, 30000, 25500}));
  EXPECT_EQ(form.Text(L"编辑框_金钱倍数1"), L"255");

  port.ClearTransfers();
  form.Type(L"编辑框_金钱倍数2", L"1000");
  form.Leave(L"编辑框_金钱倍数2");
  EXPECT_EQ(WrittenAt(0x16E02A), (std::vector<int32_t>{100, 1000, 10000, 100000, 25500}));

  port.ClearTransfers();
  form.Paste(L"编辑框_金钱倍数2", L"1.5");
  form.Leave(L"编辑框_金钱倍数2");
  EXPECT_EQ(WrittenAt(0x16E02A), (std::vector<int32_t>{150, 100}));
  EXPECT_EQ(form.Text(L"编辑框_金钱倍数2"), L"1");
}

TEST_F(MultiplierTest, NoGameMeansNoWrite) {
  form.SetChecked(L"选择框_经验倍数1", true);
  for (int32_t none : {-1, 0, FakeProcessPort::kOwnPid}) {
    pid = none;
    form.Paste(L"编辑框_经验倍数1", L"5");
  }
  EXPECT_TRUE(port.Transfers().empty());
}

}  // namespace
}  // namespace ravelin
