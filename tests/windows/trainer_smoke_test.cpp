// The driver with the real trainer beside the stand-in game: the trainer
// finds the game, shows its values, and its controls answer to their names.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "tests/windows/driver.h"

namespace ravelin::e2e {
namespace {

TEST(TrainerSmokeTest, SeesTheStandinGameAndAnswersToControlNames) {
  ScratchFolder folder;
  StandinGame game;
  ASSERT_TRUE(game.Start(L"--paused --hp=77 --hp-max=120 --map=1,1 --pos=120,87", folder));
  Trainer trainer;
  ASSERT_TRUE(trainer.Start(folder));
  EXPECT_EQ(trainer.Title(), kWindowTitle);

  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签8") == L"游戏已载入，可以使用修改器"; }))
      << "status: " << testing::PrintToString(trainer.Text(L"标签8"));
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == L"77/120"; }));
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签28") == L"无名村 120,87"; }));
  EXPECT_TRUE(trainer.Enabled(L"按钮_读取数据"));

  ASSERT_TRUE(trainer.ShowPage(1));
  EXPECT_EQ(trainer.Page(), 1);

  // The game gone: the trainer says so within a few cycles.
  EXPECT_TRUE(game.process().Stop());
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签8") == L"游戏未载入，请检查游戏进程"; }));
  EXPECT_FALSE(trainer.Enabled(L"按钮_读取数据"));
  EXPECT_TRUE(trainer.Stop()) << "closing its window ends it";
}

}  // namespace
}  // namespace ravelin::e2e
