// The stand-in game through the driver, with no trainer: the game's own code
// at the patch sites stores as the game does, and the trainer's patch bytes,
// written straight into the stand-in, really run there.
#include <gtest/gtest.h>

#include "cheats/code_patches.h"
#include "tests/windows/driver.h"

namespace ravelin::e2e {
namespace {

namespace sg = ravelin::standin;

struct Write {
  uint32_t address;
  std::vector<uint8_t> bytes;
};
using Writes = std::vector<Write>;

std::vector<uint8_t> Zeros(size_t n) {
  return std::vector<uint8_t>(n, 0);
}

// The trainer's own switch of that check box: its lists are the ones the
// trainer writes, checked byte for byte by the host tests.
const PatchSwitch& SwitchOf(std::wstring_view box) {
  for (const PatchSwitch& s : PatchSwitches()) {
    if (s.box == box) return s;
  }
  ADD_FAILURE() << "no patch switch with that box";
  return PatchSwitches().front();
}

Writes AsWrites(std::span<const PatchWrite> list) {
  Writes writes;
  for (const PatchWrite& step : list) {
    writes.push_back({ParseAddressText(step.address),
                      std::vector<uint8_t>(step.bytes.begin(), step.bytes.begin() + step.size)});
  }
  return writes;
}
Writes On(std::wstring_view box) {
  return AsWrites(SwitchOf(box).on);
}
Writes Off(std::wstring_view box) {
  return AsWrites(SwitchOf(box).off);
}
// The multiplier's 4-byte amount inside the piece: "add [address], imm32".
uint32_t Immediate(std::wstring_view box) {
  return SwitchOf(box).piece + 6;
}

// One stand-in edition set, its start values, and the trainer's switches for it.
struct EditionPatches {
  int set;
  const wchar_t* options;                                 // besides --paused and --set
  int32_t hp, hpMax, mapGroup, mapNumber, x, y, money;    // the start values they give
  std::wstring_view killAllBox, experienceBox, moneyBox;  // the switches' boxes
};

const EditionPatches kEditions[] = {
    {1, L"", 100, 100, 1, 1, 120, 87, 500, L"选择框_全屏清怪", L"选择框_经验倍数1",
     L"选择框_金钱倍数1"},
    {2, L"--hp=40 --hp-max=250 --map=35,2 --pos=9,120 --money=7", 40, 250, 35, 2, 9, 120, 7,
     L"选择框_全屏清怪2", L"选择框_经验倍数2", L"选择框_金钱倍数2"},
};

// Starting a program under emulated Wine costs most of a minute, so each
// edition set runs one stand-in for all its tests. Every test works with
// differences from what it finds and takes its patches off again.
class StandinTest : public ::testing::TestWithParam<EditionPatches> {
 protected:
  static void TearDownTestSuite() {
    delete games_[0];
    delete games_[1];
    games_[0] = games_[1] = nullptr;
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    const EditionPatches& edition = GetParam();
    if (!folder_) folder_ = new ScratchFolder;
    StandinGame*& game = games_[edition.set - 1];
    if (!game) {
      game = new StandinGame;
      const std::wstring options =
          L"--paused --set=" + std::to_wstring(edition.set) + L" " + edition.options;
      ASSERT_TRUE(game->Start(options, *folder_)) << "the stand-in did not show its window";
    }
    ASSERT_TRUE(game->process().Running())
        << "it ended earlier, exit code " << game->process().ExitCode();
    game_ = game;
  }
  void Apply(const Writes& writes) {
    for (const Write& write : writes) ASSERT_TRUE(game_->WriteBytes(write.address, write.bytes));
  }

  static ScratchFolder* folder_;
  static StandinGame* games_[2];
  StandinGame* game_ = nullptr;
};
ScratchFolder* StandinTest::folder_ = nullptr;
StandinGame* StandinTest::games_[2] = {nullptr, nullptr};

TEST_P(StandinTest, HoldsTheGamesOwnCodeAndDataAtTheGamesAddresses) {
  const sg::EditionSites& sites = sg::SitesOf(GetParam().set);
  EXPECT_EQ(game_->Send(sg::kEditionSet), GetParam().set);
  EXPECT_EQ(game_->ReadBytes(sites.killAll, 7),
            std::vector<uint8_t>(std::begin(sg::kKillAllOwnBytes), std::end(sg::kKillAllOwnBytes)));
  EXPECT_EQ(
      game_->ReadBytes(sites.experience, 6),
      std::vector<uint8_t>(std::begin(sg::kExperienceOwnBytes), std::end(sg::kExperienceOwnBytes)));
  EXPECT_EQ(game_->ReadBytes(sites.money, 6),
            std::vector<uint8_t>(std::begin(sg::kMoneyOwnBytes), std::end(sg::kMoneyOwnBytes)));
  EXPECT_EQ(game_->ReadBytes(sg::kCodeArea, sg::kCodeAreaSize), Zeros(sg::kCodeAreaSize));
  const EditionPatches& start = GetParam();
  EXPECT_EQ(game_->Read32(sg::kHp), start.hp);
  EXPECT_EQ(game_->Read32(sg::kHpMax), start.hpMax);
  EXPECT_EQ(game_->Read32(sg::kMapGroup), start.mapGroup);
  EXPECT_EQ(game_->Read32(sg::kMapNumber), start.mapNumber);
  EXPECT_EQ(game_->Read32(sg::kStoredX), start.x - 7);
  EXPECT_EQ(game_->Read32(sg::kStoredY), start.y - 7);
  EXPECT_EQ(game_->Read32(sg::kMoney), start.money);
  // The last inventory slot is there too, empty.
  EXPECT_EQ(game_->Read32(sg::kInventory + 35 * sg::kSlotStride + 0x5C), 0);
}

TEST_P(StandinTest, UnpatchedSitesStoreAsTheGameDoes) {
  const int32_t experience = game_->Read32(sg::kExperience);
  EXPECT_EQ(game_->GainExperience(37), experience + 37);
  EXPECT_EQ(game_->Read32(sg::kExperience), experience + 37);
  const int32_t money = game_->Read32(sg::kMoney);
  EXPECT_EQ(game_->GainMoney(12), money + 12);
  // A value the trainer wrote is the base the game stores from.
  ASSERT_TRUE(game_->Write32(sg::kMoney, 5000));
  EXPECT_EQ(game_->GainMoney(1), 5001);

  // Monsters alive: no kill. One at 0: the compare finds it and it is a kill.
  EXPECT_EQ(game_->CheckMonsters(), 0);
  const int32_t kills = game_->KillCount();
  game_->SetMonster(3, 0);
  EXPECT_EQ(game_->CheckMonsters(), 1);
  EXPECT_EQ(game_->KillCount(), kills + 1);
  EXPECT_NE(game_->Read32(sg::kMonsterTable + 3 * 4), 0) << "a killed monster comes back";
}

TEST_P(StandinTest, ExperiencePatchAddsItsImmediateInsteadOfStoring) {
  ASSERT_TRUE(game_->RunsSiteCode()) << "both builds of the stand-in run the site code";
  const EditionPatches& edition = GetParam();
  Apply(On(edition.experienceBox));
  const int32_t before = game_->Read32(sg::kExperience);
  EXPECT_EQ(game_->GainExperience(37), before + 100);
  EXPECT_EQ(game_->GainExperience(5), before + 200);
  // The multiplier box writes the immediate: 7 x 100.
  ASSERT_TRUE(game_->Write32(Immediate(edition.experienceBox), 700));
  EXPECT_EQ(game_->GainExperience(5), before + 900);
  // Money is not touched by it.
  const int32_t money = game_->Read32(sg::kMoney);
  EXPECT_EQ(game_->GainMoney(3), money + 3);

  Apply(Off(edition.experienceBox));
  EXPECT_EQ(game_->GainExperience(1), before + 901);
  EXPECT_EQ(game_->ReadBytes(sg::kCodeArea, sg::kCodeAreaSize), Zeros(sg::kCodeAreaSize));
}

TEST_P(StandinTest, MoneyPatchAddsItsImmediateInsteadOfStoring) {
  ASSERT_TRUE(game_->RunsSiteCode()) << "both builds of the stand-in run the site code";
  const EditionPatches& edition = GetParam();
  Apply(On(edition.moneyBox));
  const int32_t before = game_->Read32(sg::kMoney);
  EXPECT_EQ(game_->GainMoney(12), before + 100);
  ASSERT_TRUE(game_->Write32(Immediate(edition.moneyBox), 25500));  // the highest multiplier, 255
  EXPECT_EQ(game_->GainMoney(12), before + 25600);
  const int32_t experience = game_->Read32(sg::kExperience);
  EXPECT_EQ(game_->GainExperience(4), experience + 4);

  Apply(Off(edition.moneyBox));
  EXPECT_EQ(game_->GainMoney(12), before + 25612);
}

TEST_P(StandinTest, KillAllPatchMakesTheNextCheckKillEveryMonster) {
  ASSERT_TRUE(game_->RunsSiteCode()) << "both builds of the stand-in run the site code";
  const EditionPatches& edition = GetParam();
  EXPECT_EQ(game_->CheckMonsters(), 0);
  const int32_t kills = game_->KillCount();
  Apply(On(edition.killAllBox));
  EXPECT_EQ(game_->CheckMonsters(), sg::kMonsterCount);
  EXPECT_EQ(game_->CheckMonsters(), sg::kMonsterCount);
  EXPECT_EQ(game_->KillCount(), kills + 2 * sg::kMonsterCount);

  Apply(Off(edition.killAllBox));
  EXPECT_EQ(game_->CheckMonsters(), 0);
  EXPECT_EQ(game_->ReadBytes(sg::kCodeArea, sg::kCodeAreaSize), Zeros(sg::kCodeAreaSize));
}

TEST_P(StandinTest, AllThreePatchesTogetherAndTheClockRunsThem) {
  ASSERT_TRUE(game_->RunsSiteCode()) << "both builds of the stand-in run the site code";
  const EditionPatches& edition = GetParam();
  // Kill-all first: its list ends with a no-op at 0x16E014, the first byte of
  // the set-2 experience piece, which would turn that piece into garbage that
  // crashes the game (and the stand-in) at the next experience gain.
  Apply(On(edition.killAllBox));
  Apply(On(edition.experienceBox));
  Apply(On(edition.moneyBox));
  // One step of the clock: every monster dies, and each store adds 100.
  const int32_t experience = game_->Read32(sg::kExperience);
  const int32_t money = game_->Read32(sg::kMoney);
  const int32_t kills = game_->KillCount();
  game_->Step();
  EXPECT_EQ(game_->KillCount(), kills + sg::kMonsterCount);
  EXPECT_EQ(game_->Read32(sg::kExperience), experience + 100);
  EXPECT_EQ(game_->Read32(sg::kMoney), money + 100);
  // Unpaused, the clock goes on by itself.
  game_->SetPaused(false);
  EXPECT_TRUE(WaitUntil([&] { return game_->KillCount() > kills + sg::kMonsterCount; }));
  game_->SetPaused(true);
  EXPECT_GT(game_->Read32(sg::kExperience), experience + 100);

  Apply(Off(edition.experienceBox));
  Apply(Off(edition.moneyBox));
  Apply(Off(edition.killAllBox));
  EXPECT_EQ(game_->CheckMonsters(), 0);
}

TEST_P(StandinTest, SetHpAndClosingItsWindowEndsIt) {  // the last test of each set
  game_->SetHp(3);
  EXPECT_EQ(game_->Read32(sg::kHp), 3);
  EXPECT_TRUE(game_->process().Stop());
  EXPECT_EQ(game_->process().ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EditionSets, StandinTest, ::testing::ValuesIn(kEditions),
                         [](const auto& info) { return "Set" + std::to_string(info.param.set); });

}  // namespace
}  // namespace ravelin::e2e
