// The monitor and the HP guard end to end: the trainer started before the
// stand-in game, the game showing up, its values followed, a guard restore,
// the opacity, and the game closing. One trainer and one game for the whole
// story: every process start costs seconds under emulation.
#include <gtest/gtest.h>

#include <string>

#include "cheats/code_patches.h"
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
  // The two dip to different values: the second's HP text below must be one
  // that the first game never showed, or a label still showing the first's
  // dip would pass for the second's values before the second is taken.
  second.SetHp(37);
  first.SetHp(50);
  EXPECT_TRUE(
      WaitUntil([&] { return first.Read32(standin::kHp) == first.Read32(standin::kHpMax); }));
  EXPECT_EQ(second.Read32(standin::kHp), 37);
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
  EXPECT_EQ(second.Read32(standin::kHp), 37);
}

std::wstring_view EditionQuestion(std::wstring_view box) {
  for (const PatchSwitch& s : PatchSwitches()) {
    if (s.box == box) return s.prompt;
  }
  return {};
}

// A run of boxes, two of them open at once, then a second game and the end
// of the first: the window follows the game all along. Under Wine a box's
// loop drops the wake-up of the window's thread that it fetched as the box
// closed; the display must not wait for it for good. scripts/stress_display.sh
// repeats this story.
TEST(MonitorEndToEndTest, FollowsTheGameThroughARunOfBoxes) {
  ScratchFolder folder;
  StandinGame first, second;
  ASSERT_TRUE(first.Start(L"--paused --map=1,1 --pos=120,87", folder));
  ASSERT_TRUE(first.Write32(standin::kHpMax, 100));
  ASSERT_TRUE(first.Write32(standin::kHp, 70));
  Trainer trainer;
  ASSERT_TRUE(trainer.Start(folder));
  ASSERT_TRUE(WaitUntil([&] { return trainer.ShowsGameLoaded(); }));
  ASSERT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == L"70/100"; }));
  const auto answer = [&](std::wstring_view text, int button) {
    const auto box = trainer.WaitForMessageBoxWith(text);
    return box && trainer.AnswerMessageBox(*box, button);
  };
  const auto labelShows = [&](std::wstring_view place) {
    return WaitUntil([&] { return trainer.Text(L"标签28") == place; });
  };

  // The edition question answered No; then Yes with a multiplier typed, and
  // the switch off again.
  trainer.Click(L"选择框_经验倍数1");
  ASSERT_TRUE(answer(EditionQuestion(L"选择框_经验倍数1"), IDNO));
  ASSERT_TRUE(trainer.Type(L"编辑框_经验倍数1", L"5", true));
  trainer.Click(L"选择框_经验倍数1");
  ASSERT_TRUE(answer(EditionQuestion(L"选择框_经验倍数1"), IDYES));
  ASSERT_TRUE(WaitUntil([&] { return trainer.Checked(L"选择框_经验倍数1"); }));
  ASSERT_TRUE(trainer.Click(L"选择框_经验倍数1"));
  // A teleport refused for another map.
  ASSERT_TRUE(labelShows(L"无名村 120,87"));
  ASSERT_TRUE(trainer.Click(L"按钮_记录"));
  ASSERT_TRUE(first.Write32(standin::kMapNumber, 2));
  ASSERT_TRUE(labelShows(L"村外树林 120,87"));
  trainer.Click(L"按钮_传送");
  ASSERT_TRUE(
      answer(L"對不起，您所要傳送的地點無法到達。本功能不支持跨地圖傳送！！！！！！", IDOK));
  ASSERT_TRUE(first.Write32(standin::kMapNumber, 1));
  ASSERT_TRUE(labelShows(L"无名村 120,87"));
  // Money on with Yes, and off.
  trainer.Click(L"选择框_金钱倍数1");
  ASSERT_TRUE(answer(EditionQuestion(L"选择框_金钱倍数1"), IDYES));
  ASSERT_TRUE(WaitUntil([&] { return trainer.Checked(L"选择框_金钱倍数1"); }));
  ASSERT_TRUE(trainer.Click(L"选择框_金钱倍数1"));

  // Recording where the selected place is: the notice is left open. Over
  // it, the teleport's question; the map changes before Yes.
  trainer.Click(L"按钮_记录");
  const auto notMoved =
      trainer.WaitForMessageBoxWith(L"丫的！你杵在这干嘛，难道你就不会动一动。WO,记你妹夫啊");
  ASSERT_TRUE(notMoved);
  ASSERT_TRUE(first.Write32(standin::kStoredX, 125 - 7));
  ASSERT_TRUE(labelShows(L"无名村 125,87"));
  trainer.Click(L"按钮_传送");
  const auto question = trainer.WaitForMessageBoxWith(
      L"各位旅客请注意，本次航班即将到达目的地：无名村 120，87 "
      L"欢迎下次乘坐，谢谢！祝您旅途愉快，再见！！！您确定要传送吗？");
  ASSERT_TRUE(question);
  ASSERT_TRUE(first.Write32(standin::kMapNumber, 2));
  ASSERT_TRUE(trainer.AnswerMessageBox(*question, IDYES));
  ASSERT_TRUE(answer(L"趁你犹豫的功夫，你已经换了地图，这次不传了！", IDOK));

  // A second game starts; the guard, with the notice still open, refills
  // the first, and the label follows.
  ASSERT_TRUE(second.Start(L"--paused", folder));
  ASSERT_TRUE(trainer.SetText(L"编辑框1", L"90"));
  ASSERT_TRUE(trainer.Click(L"选择框_HP保护"));
  EXPECT_TRUE(WaitUntil([&] { return first.Read32(standin::kHp) == 100; }));
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == L"100/100"; }));

  // The first game ends: let go, and the second taken.
  ASSERT_TRUE(first.process().Stop());
  EXPECT_TRUE(WaitUntil([&] { return !trainer.Checked(L"选择框_HP保护"); }));
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == HpText(second); }));
  ASSERT_TRUE(trainer.AnswerMessageBox(*notMoved, IDOK));
  EXPECT_EQ(trainer.Text(L"标签8"), kLoadedText);
}

}  // namespace
}  // namespace ravelin::e2e
