// End to end: the character and inventory editors and the teleport, worked
// through the trainer's window against the stand-in game.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/windows/driver.h"

namespace ravelin::e2e {
namespace {

constexpr uint32_t kCharacter[] = {0x572258, 0x57225C, 0x572260, 0x572264, 0x572268, 0x57226C,
                                   0x572270, 0x572274, 0x572278, 0x57227C, 0x572280, 0x572284,
                                   0x5722A4, 0x5722A8, 0x5722B8, 0x5722BC, 0x5722C0};
constexpr const wchar_t* kCharacterBoxes[] = {
    L"编辑框_HP",     L"编辑框_HPMAX",  L"编辑框_MP",     L"编辑框_MPMAX",  L"编辑框_攻击小",
    L"编辑框_攻击大", L"编辑框_魔法小", L"编辑框_魔法大", L"编辑框_防御小", L"编辑框_防御大",
    L"编辑框_魔防小", L"编辑框_魔防大", L"编辑框_负重",   L"编辑框_金钱",   L"编辑框_等级",
    L"编辑框_属性点", L"编辑框_技能点"};

struct ItemBox {
  const wchar_t* name;
  uint32_t offset;
};
constexpr ItemBox kItemBoxes[] = {
    {L"编辑框_HPP", 0x00},     {L"编辑框_MPP", 0x04},     {L"编辑框_APMIN", 0x08},
    {L"编辑框_APMAX", 0x0C},   {L"编辑框_魔法MIN", 0x14}, {L"编辑框_魔法MAX", 0x18},
    {L"编辑框_防御MIN", 0x1C}, {L"编辑框_防御MAX", 0x20}, {L"编辑框_魔防min", 0x24},
    {L"编辑框_魔防MAX", 0x28}, {L"编辑框_躲避", 0x2C},    {L"编辑框_准确", 0x30},
    {L"编辑框_重量", 0x34},    {L"编辑框_吸血", 0x38},    {L"编辑框_麻痹", 0x3C},
    {L"编辑框_幸运", 0x40},    {L"编辑框_锻造", 0x48},    {L"编辑框_攻", 0x50},
    {L"编辑框_魔", 0x54},      {L"编辑框_所需等级", 0x58}};

uint32_t SlotField(int slot, uint32_t offset) {
  return 0x572D5C + 0x84 * slot + offset;
}

// One stand-in (paused, so only the trainer changes its memory) and one
// trainer for the whole suite: every start costs seconds under Wine.
class EditorsEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = std::make_unique<ScratchFolder>();
    game = std::make_unique<StandinGame>();
    trainer = std::make_unique<Trainer>();
    ASSERT_TRUE(game->Start(L"--paused --map=1,1 --pos=120,87", *folder));
    ASSERT_TRUE(trainer->Start(*folder));
    ASSERT_TRUE(WaitUntil([] { return trainer->ShowsGameLoaded(); }));
  }
  static void TearDownTestSuite() {
    trainer.reset();
    game.reset();
    folder.reset();
  }
  static bool LabelShows(std::wstring_view place) {
    return WaitUntil([&] { return trainer->Text(L"标签28") == place; });
  }

  static std::unique_ptr<ScratchFolder> folder;
  static std::unique_ptr<StandinGame> game;
  static std::unique_ptr<Trainer> trainer;
};
std::unique_ptr<ScratchFolder> EditorsEndToEnd::folder;
std::unique_ptr<StandinGame> EditorsEndToEnd::game;
std::unique_ptr<Trainer> EditorsEndToEnd::trainer;

TEST_F(EditorsEndToEnd, CharacterIsReadIntoItsBoxesAndTypingWritesIt) {
  ASSERT_TRUE(trainer->ShowPage(1));
  for (size_t i = 0; i < std::size(kCharacter); ++i) {
    ASSERT_TRUE(game->Write32(kCharacter[i], static_cast<int32_t>(1000 + 37 * i)));
  }
  game->Write32(0x5722A8, -5);  // shown signed
  ASSERT_TRUE(trainer->Click(L"按钮_读取数据"));
  for (size_t i = 0; i < std::size(kCharacter); ++i) {
    const int32_t expected = kCharacter[i] == 0x5722A8 ? -5 : static_cast<int32_t>(1000 + 37 * i);
    EXPECT_EQ(trainer->Text(kCharacterBoxes[i]), std::to_wstring(expected)) << i;
    EXPECT_EQ(game->Read32(kCharacter[i]), expected) << i;  // written back unchanged
  }

  // Emptying the box to type a new number writes nothing.
  const int32_t level = game->Read32(0x5722B8);
  ASSERT_TRUE(trainer->SetText(L"编辑框_等级", L""));
  EXPECT_EQ(game->Read32(0x5722B8), level);
  ASSERT_TRUE(trainer->Type(L"编辑框_等级", L"150"));
  EXPECT_EQ(game->Read32(0x5722B8), 150);
  ASSERT_TRUE(trainer->SetText(L"编辑框_金钱", L"2.9"));
  EXPECT_EQ(game->Read32(0x5722A8), 2);
}

TEST_F(EditorsEndToEnd, SlotsShowTheirFieldsAndEditsLandInTheSelectedSlot) {
  ASSERT_TRUE(trainer->ShowPage(2));
  for (int slot : {0, 6, 35}) {
    for (const ItemBox& box : kItemBoxes) {
      game->Write32(SlotField(slot, box.offset), slot * 1000 + static_cast<int32_t>(box.offset));
    }
    game->Write32(SlotField(slot, 0x5C), slot == 6 ? 15 : 3);
    ASSERT_TRUE(trainer->Pick(L"组合框_道具栏", slot));
    for (const ItemBox& box : kItemBoxes) {
      const int32_t value = slot * 1000 + static_cast<int32_t>(box.offset);
      EXPECT_EQ(trainer->Text(box.name), std::to_wstring(value)) << slot;
      EXPECT_EQ(game->Read32(SlotField(slot, box.offset)), value) << slot;
    }
    EXPECT_EQ(trainer->Selection(L"组合框_附加技能"), slot == 6 ? 15 : 3);
  }

  ASSERT_TRUE(trainer->Pick(L"组合框_道具栏", 6));
  ASSERT_TRUE(trainer->SetText(L"编辑框_防御MAX", L""));
  ASSERT_TRUE(trainer->Type(L"编辑框_防御MAX", L"30"));
  EXPECT_EQ(game->Read32(0x573094), 30);

  ASSERT_TRUE(trainer->Pick(L"组合框_道具栏", 7));
  ASSERT_TRUE(trainer->Pick(L"组合框_附加技能", 7));  // 精神之盾
  EXPECT_EQ(game->Read32(0x573154), 7);

  ASSERT_TRUE(trainer->Pick(L"组合框_道具栏", 0));
  ASSERT_TRUE(trainer->Click(L"单选框_急攻"));
  EXPECT_EQ(game->Read32(0x572D6C), 2);
  ASSERT_TRUE(trainer->Click(L"单选框_快攻"));
  EXPECT_EQ(game->Read32(0x572D6C), 1);
  EXPECT_EQ(game->Read32(0x573FEC), 0);  // past the inventory: never touched
}

TEST_F(EditorsEndToEnd, TeleportRecordsAndReturnsOnTheSameMapOnly) {
  ASSERT_TRUE(trainer->ShowPage(0));
  ASSERT_TRUE(LabelShows(L"无名村 120,87"));
  ASSERT_TRUE(trainer->Click(L"按钮_记录"));
  game->Write32(0x5721FC, 125 - 7);
  ASSERT_TRUE(LabelShows(L"无名村 125,87"));
  ASSERT_TRUE(trainer->Click(L"按钮_记录"));
  EXPECT_EQ(trainer->Items(L"列表框1"),
            (std::vector<std::wstring>{L"无名村 120,87", L"无名村 125,87"}));

  // Recording again without moving is refused.
  trainer->Click(L"按钮_记录");
  auto box = trainer->WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, L"信息：");
  EXPECT_EQ(box->text, L"丫的！你杵在这干嘛，难道你就不会动一动。WO,记你妹夫啊");
  EXPECT_TRUE(box->hasOk);
  EXPECT_FALSE(box->hasIcon);
  ASSERT_TRUE(trainer->AnswerMessageBox(*box, IDOK));
  EXPECT_EQ(trainer->Items(L"列表框1").size(), 2u);

  // Back to the first place, after the confirmation.
  ASSERT_TRUE(trainer->Pick(L"列表框1", 0));
  trainer->Click(L"按钮_传送");
  box = trainer->WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, L"開始傳送：");
  EXPECT_TRUE(box->hasYes && box->hasNo);
  EXPECT_FALSE(box->hasIcon);
  EXPECT_NE(box->text.find(L"无名村 120，87"), std::wstring::npos);
  ASSERT_TRUE(trainer->AnswerMessageBox(*box, IDYES));
  // The handler writes once the box is gone, on the trainer's thread.
  EXPECT_TRUE(WaitUntil([] { return game->Read32(0x5721FC) == 120 - 7; }));
  EXPECT_TRUE(WaitUntil([] { return game->Read32(0x572200) == 87 - 7; }));
  EXPECT_TRUE(LabelShows(L"无名村 120,87"));

  // Another map: refused, nothing moves.
  game->Write32(0x572154, 2);  // 村外树林
  ASSERT_TRUE(LabelShows(L"村外树林 120,87"));
  ASSERT_TRUE(trainer->Pick(L"列表框1", 1));
  trainer->Click(L"按钮_传送");
  box = trainer->WaitForMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, L"對不起，您所要傳送的地點無法到達。本功能不支持跨地圖傳送！！！！！！");
  ASSERT_TRUE(trainer->AnswerMessageBox(*box, IDOK));
  EXPECT_EQ(game->Read32(0x5721FC), 120 - 7);

  // The game closes: the places are gone with it.
  ASSERT_TRUE(game->process().Stop());
  EXPECT_TRUE(WaitUntil([] { return trainer->Items(L"列表框1").empty(); }));
  EXPECT_FALSE(trainer->Enabled(L"按钮_传送"));
}

}  // namespace
}  // namespace ravelin::e2e
