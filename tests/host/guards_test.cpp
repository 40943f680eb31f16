#include "gamelink/guards.h"

#include <gtest/gtest.h>

#include "gamelink/game_link.h"
#include "gamelink/globals.h"
#include "tests/support/game_link_fixture.h"
#include "ui/convert.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::Transfer;

TEST(GuardShouldRestoreTest, ThresholdRules) {
  const struct {
    std::wstring_view threshold;
    int32_t current;
    bool restore;
  } cases[] = {
      {L"1", 1, true},        {L"1", 2, false},        {L"1", 0, true},     {L"99.5", 99, true},
      {L"99.5", 100, false},  {L"abc", 0, true},       {L"abc", 1, false},  {L"", -1, true},
      {L"１００", 100, true}, {L"１００", 101, false}, {L"1e2", 100, true}, {L" 50x", 50, true},
      {L"-5", -5, true},      {L"-5", -4, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GuardShouldRestore(c.current, TextToNumber(c.threshold)), c.restore)
        << c.current << " vs case " << (&c - cases);
  }
  // The difference is compared with 0.0000001, not with 0.
  EXPECT_TRUE(GuardShouldRestore(100, 99.99999995));
  EXPECT_FALSE(GuardShouldRestore(100, 99.9999998));
}

constexpr uint32_t kHpAddress = 0x572258;
constexpr uint32_t kMpAddress = 0x572260;

class GuardTest : public testing::GameLinkFixture<HeadlessForm> {
 protected:
  void SetUp() override {
    GameLinkFixture::SetUp();
    game = ShowGame();
    SetHp(500, 500);
    SetMp(200, 200);
    Cycle();  // loaded: the boxes can be clicked
  }
  void SetHp(int32_t hp, int32_t max) {
    processes.PokeInt32(kGame, kHpAddress, hp);
    processes.PokeInt32(kGame, kHpAddress + 4, max);
  }
  void SetMp(int32_t mp, int32_t max) {
    processes.PokeInt32(kGame, kMpAddress, mp);
    processes.PokeInt32(kGame, kMpAddress + 4, max);
  }
  std::vector<Transfer> WritesTo(uint32_t address) {
    std::vector<Transfer> writes;
    for (const Transfer& t : processes.Writes()) {
      if (t.address == address) writes.push_back(t);
    }
    return writes;
  }
  static std::vector<uint8_t> Bytes(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  }

  WindowHandle game = 0;
};

TEST_F(GuardTest, CheckStartsUncheckStopsAndCheckAgainRestarts) {
  form.Click(L"选择框_HP保护");
  EXPECT_TRUE(link.HpGuard().Running());
  EXPECT_FALSE(link.MpGuard().Running());

  SetHp(1, 500);  // falls to the threshold "1"
  Cycle();        // read
  ASSERT_EQ(WritesTo(kHpAddress).size(), 1u);
  EXPECT_EQ(WritesTo(kHpAddress)[0].pid, kGame);
  EXPECT_EQ(WritesTo(kHpAddress)[0].bytes, Bytes(500));
  EXPECT_EQ(processes.PeekInt32(kGame, kHpAddress), 500);
  Cycle();  // the restored value: nothing more
  EXPECT_EQ(WritesTo(kHpAddress).size(), 1u);

  form.Click(L"选择框_HP保护");
  EXPECT_FALSE(link.HpGuard().Running());
  SetHp(0, 500);
  Cycle();
  EXPECT_EQ(WritesTo(kHpAddress).size(), 1u);

  form.Click(L"选择框_HP保护");
  EXPECT_TRUE(link.HpGuard().Running());
  // A guard started while the value is already low acts on the latest reading.
  ASSERT_TRUE(link.HpGuard().WaitHandled(link.Board().Latest().sequence, kDeadline));
  EXPECT_EQ(WritesTo(kHpAddress).size(), 2u);
  EXPECT_TRUE(WritesTo(kMpAddress).empty());
}

TEST_F(GuardTest, AtMostOneWritePerReadingAndOneGuardPerResource) {
  link.HpGuard().Start();
  link.HpGuard().Start();  // a second start adds no second guard
  // A guard first looks at the reading it finds; let it, before the threshold moves.
  ASSERT_TRUE(link.HpGuard().WaitHandled(link.Board().Latest().sequence, kDeadline));
  link.HpGuard().SetThreshold(1000);  // always below: every reading asks for a restore
  for (int i = 0; i < 5; ++i) Cycle();
  EXPECT_EQ(WritesTo(kHpAddress).size(), 5u);
}

TEST_F(GuardTest, ThresholdFollowsTheBox) {
  form.Click(L"选择框_MP保护");
  form.Paste(L"编辑框2", L"150.5");
  SetMp(151, 200);
  Cycle();
  EXPECT_TRUE(WritesTo(kMpAddress).empty());
  SetMp(150, 200);
  Cycle();
  ASSERT_EQ(WritesTo(kMpAddress).size(), 1u);
  EXPECT_EQ(WritesTo(kMpAddress)[0].bytes, Bytes(200));
  form.Paste(L"编辑框2", L"不是数字");  // acts as 0
  SetMp(1, 200);
  Cycle();
  EXPECT_EQ(WritesTo(kMpAddress).size(), 1u);
  SetMp(0, 200);
  Cycle();
  EXPECT_EQ(WritesTo(kMpAddress).size(), 2u);
  EXPECT_TRUE(WritesTo(kHpAddress).empty());
}

TEST_F(GuardTest, GameGoneUnchecksTheBoxAndStopsTheGuard) {
  form.Click(L"选择框_HP保护");
  form.Click(L"选择框_MP保护");
  SetHp(1, 500);
  windows.RemoveWindow(game);
  Cycle();
  EXPECT_FALSE(form.Checked(L"选择框_HP保护"));
  EXPECT_FALSE(form.Checked(L"选择框_MP保护"));
  EXPECT_FALSE(link.HpGuard().Running());
  EXPECT_FALSE(link.MpGuard().Running());
  EXPECT_TRUE(processes.Writes().empty());
}

// A failed read holds -1: never a restore from it, and never -1 written.
TEST_F(GuardTest, WritesOnlyWhenBothValuesWereRead) {
  const struct {
    uint32_t base, size;  // the game's memory around the HP pair
    bool written;
  } cases[] = {
      {kHpAddress, 8, true},
      {kHpAddress, 4, false},      // the maximum unreadable
      {kHpAddress + 4, 4, false},  // the current value unreadable: -1 is below any threshold
  };
  for (const auto& c : cases) {
    processes.RemoveProcess(kGame);
    processes.AddProcess(kGame, c.base, c.size);
    SetHp(1, 500);
    Cycle();  // the old game goes
    Cycle();  // the new one comes
    processes.ClearTransfers();
    form.Click(L"选择框_HP保护");
    ASSERT_TRUE(link.HpGuard().WaitHandled(link.Board().Latest().sequence, kDeadline));
    EXPECT_EQ(WritesTo(kHpAddress).size(), c.written ? 1u : 0u) << c.size;
    for (const Transfer& t : processes.Writes()) EXPECT_EQ(t.bytes, Bytes(500));
  }
}

TEST_F(GuardTest, NeverWritesWithoutAGame) {
  windows.RemoveWindow(game);
  link.HpGuard().Start();  // started behind the box's back
  link.HpGuard().SetThreshold(1e9);
  for (int i = 0; i < 3; ++i) {
    link.Monitor().RunCycle();  // not shown: the guard keeps running
    ASSERT_TRUE(link.HpGuard().WaitHandled(link.Board().Latest().sequence, kDeadline));
  }
  EXPECT_TRUE(processes.Writes().empty());
}

}  // namespace
}  // namespace ravelin
