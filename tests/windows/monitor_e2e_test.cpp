// The monitor and the HP guard end to end: the trainer started before the
// stand-in game, the game showing up, its values followed, a guard restore,
// the opacity, and the game closing. One trainer and one game for the whole
// story: every process start costs seconds under emulation.
#include <gtest/gtest.h>

#include <string>

#include "gamelink/monitor.h"
#include "tests/windows/driver.h"
#include "ui/control_table.h"
#include "ui/convert.h"

namespace ravelin::e2e {
namespace {

std::wstring HpText(const StandinGame& game) {
  return Int32ToText(game.Read32(standin::kHp)) + L"/" + Int32ToText(game.Read32(standin::kHpMax));
}

TEST(MonitorEndToEndTest, TrainerBeforeGameThroughGameClosed) {
  ScratchFolder folder;
  Trainer trainer;
  ASSERT_TRUE(trainer.Start(folder));

  // No game yet: the not-loaded display.
  ASSERT_TRUE(WaitUntil([&] { return trainer.Text(L"标签8") == kNotLoadedText; }));
  for (std::wstring_view control : FeatureControls()) {
    EXPECT_FALSE(trainer.Enabled(control)) << Int32ToText(static_cast<int32_t>(control.size()));
  }
  EXPECT_EQ(trainer.Text(L"标签_HP"), L"0/0");
  EXPECT_EQ(trainer.Text(L"标签_等级"), L"0");
  EXPECT_EQ(trainer.Text(L"标签28"), L" ");
  EXPECT_EQ(trainer.Text(L"标签31"), kCreditText);

  // The game starts: loaded within a cycle, the labels catch up a cycle later.
  StandinGame game;
  ASSERT_TRUE(game.Start(L"--paused", folder));
  ASSERT_TRUE(WaitUntil([&] { return trainer.Text(L"标签8") == kLoadedText; }));
  for (std::wstring_view control : FeatureControls()) EXPECT_TRUE(trainer.Enabled(control));
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == HpText(game); }));
  EXPECT_TRUE(WaitUntil(
      [&] { return trainer.Text(L"标签_等级") == Int32ToText(game.Read32(standin::kLevel)); }));

  // Changes in the game show in the labels.
  ASSERT_TRUE(game.Write32(standin::kHp, 321));
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == HpText(game); }));
  ASSERT_TRUE(game.Write32(standin::kMapGroup, 35));
  ASSERT_TRUE(game.Write32(standin::kMapNumber, 2));
  ASSERT_TRUE(game.Write32(standin::kStoredX, 113));
  ASSERT_TRUE(game.Write32(standin::kStoredY, 80));
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签28") == L"海滩 120,87"; }));
  ASSERT_TRUE(game.Write32(standin::kMoney, 98765));
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_金钱") == L"98765"; }));

  // The HP guard restores the maximum once HP falls to the threshold.
  const int32_t hpMax = game.Read32(standin::kHpMax);
  ASSERT_TRUE(trainer.SetText(L"编辑框1", L"100"));
  ASSERT_TRUE(trainer.Click(L"选择框_HP保护"));
  ASSERT_TRUE(trainer.Checked(L"选择框_HP保护"));
  game.SetHp(101);
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == HpText(game); }));
  EXPECT_EQ(game.Read32(standin::kHp), 101);  // above the threshold: left alone
  game.SetHp(100);
  EXPECT_TRUE(WaitUntil([&] { return game.Read32(standin::kHp) == hpMax; }));

  // The slider sets the window's opacity.
  ASSERT_TRUE(trainer.Slide(L"滑块条1", 9));
  EXPECT_TRUE(WaitUntil([&] {
    BYTE alpha = 0;
    DWORD flags = 0;
    return GetLayeredWindowAttributes(trainer.MainWindow(), nullptr, &alpha, &flags) &&
           alpha == 135 && flags == LWA_ALPHA;
  }));

  // A recorded place, then the game closes: all back to the not-loaded state.
  ASSERT_TRUE(trainer.Click(L"按钮_记录"));
  ASSERT_TRUE(WaitUntil([&] { return trainer.Items(L"列表框1").size() == 1; }));
  ASSERT_TRUE(game.process().Stop());
  ASSERT_TRUE(WaitUntil([&] { return trainer.Text(L"标签8") == kNotLoadedText; }));
  EXPECT_FALSE(trainer.Checked(L"选择框_HP保护"));
  EXPECT_TRUE(trainer.Items(L"列表框1").empty());
  EXPECT_FALSE(trainer.Enabled(L"按钮_读取数据"));
  EXPECT_EQ(trainer.Text(L"标签_HP"), L"0/0");
  EXPECT_EQ(trainer.Text(L"标签28"), L" ");
}

// A second copy of the game starts while the first runs (its window comes
// first in the window order): the trainer stays with the first and writes
// only to it. The first closes: the not-loaded actions run (the guard's box
// unchecked, the list emptied), and only then is the second taken.
TEST(MonitorEndToEndTest, StaysWithTheFirstGameUntilItCloses) {
  ScratchFolder folder;
  StandinGame first, second;
  ASSERT_TRUE(first.Start(L"--paused", folder));
  ASSERT_TRUE(first.Write32(standin::kHp, 111));
  Trainer trainer;
  ASSERT_TRUE(trainer.Start(folder));
  ASSERT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == HpText(first); }));

  ASSERT_TRUE(second.Start(L"--paused", folder));
  ASSERT_TRUE(second.Write32(standin::kHp, 222));
  ASSERT_TRUE(second.Write32(standin::kMoney, 5555));
  // Cycles go on reading the first game: a change there shows.
  ASSERT_TRUE(first.Write32(standin::kMoney, 1234));
  ASSERT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_金钱") == L"1234"; }));
  EXPECT_EQ(trainer.Text(L"标签_HP"), HpText(first));

  // An editor write and the guard reach the first game only.
  ASSERT_TRUE(trainer.ShowPage(1));
  ASSERT_TRUE(trainer.Type(L"编辑框_金钱", L"4321", true));
  EXPECT_TRUE(WaitUntil([&] { return first.Read32(standin::kMoney) == 4321; }));
  ASSERT_TRUE(trainer.ShowPage(0));
  ASSERT_TRUE(trainer.SetText(L"编辑框1", L"100"));
  ASSERT_TRUE(trainer.Click(L"选择框_HP保护"));
  ASSERT_TRUE(trainer.Click(L"按钮_记录"));
  second.SetHp(50);
  first.SetHp(50);
  EXPECT_TRUE(
      WaitUntil([&] { return first.Read32(standin::kHp) == first.Read32(standin::kHpMax); }));
  EXPECT_EQ(second.Read32(standin::kHp), 50);
  EXPECT_EQ(second.Read32(standin::kMoney), 5555);

  // The first closes. The second is taken a cycle later, after the boxes
  // were unchecked: its low HP is left alone.
  ASSERT_TRUE(first.process().Stop());
  ASSERT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == HpText(second); }));
  EXPECT_EQ(trainer.Text(L"标签8"), kLoadedText);
  EXPECT_FALSE(trainer.Checked(L"选择框_HP保护"));
  EXPECT_TRUE(trainer.Items(L"列表框1").empty());
  ASSERT_TRUE(second.Write32(standin::kMoney, 6789));
  ASSERT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_金钱") == L"6789"; }));
  EXPECT_EQ(second.Read32(standin::kHp), 50);
}

}  // namespace
}  // namespace ravelin::e2e
