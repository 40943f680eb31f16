// The stand-in game through the driver, with no trainer: the game's own code
// at the patch sites stores as the game does, and the trainer's patch bytes,
// written straight into the stand-in, really run there.
#include <gtest/gtest.h>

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

// The trainer's on- and off-lists, written out byte for byte.
struct EditionPatches {
  int set;
  const wchar_t* options;                               // besides --paused and --set
  int32_t hp, hpMax, mapGroup, mapNumber, x, y, money;  // the start values they give
  Writes killAllOn, killAllOff;
  Writes experienceOn, experienceOff;
  uint32_t experienceImmediate;
  Writes moneyOn, moneyOff;
};

const Writes kKillAllPiece = {{0x16E000, {0xC7, 0x44, 0x88, 0xBC, 0x00, 0x00, 0x00, 0x00}},
                              {0x16E008, {0x39, 0x54, 0x88, 0xBC}},
                              {0x16E00C, {0x8D, 0x4D, 0x80}}};
const Writes kKillAllPieceOff = {{0x16E000, Zeros(8)},
                                 {0x16E008, Zeros(4)},
                                 {0x16E00C, Zeros(3)},
                                 {0x16E00F, Zeros(5)},
                                 {0x16E014, Zeros(1)}};

Writes Join(Writes a, const Writes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const EditionPatches kEditions[] = {
    {1,
     L"",
     100,
     100,
     1,
     1,
     120,
     87,
     500,
     Join(Join({{0x51D241, {0xE9, 0xBA, 0x0D, 0xC5, 0xFF}}, {0x51D246, {0x90}}, {0x51D247, {0x90}}},
               kKillAllPiece),
          {{0x16E00F, {0xE9, 0x34, 0xF2, 0x3A, 0x00}}, {0x16E014, {0x90}}}),
     Join({{0x51D241, {0x39, 0x54, 0x88, 0xBC}}, {0x51D245, {0x8D, 0x4D, 0x80}}}, kKillAllPieceOff),
     {{0x51D31B, {0xE9, 0xF5, 0x0C, 0xC5, 0xFF}},
      {0x51D320, {0x90}},
      {0x16E015, {0x81, 0x05, 0xB4, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00}},
      {0x16E01F, {0xE9, 0xFD, 0xF2, 0x3A, 0x00}}},
     {{0x51D31B, {0x89, 0x15, 0xB4, 0x22, 0x57, 0x00}},
      {0x16E015, Zeros(10)},
      {0x16E01F, Zeros(5)}},
     0x16E01B,
     {{0x53BEEE, {0xE9, 0x31, 0x21, 0xC3, 0xFF}},
      {0x53BEF3, {0x90}},
      {0x16E024, {0x81, 0x05, 0xA8, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00}},
      {0x16E02E, {0xE9, 0xC1, 0xDE, 0x3C, 0x00}},
      {0x16E033, {0x90}}},
     {{0x53BEEE, {0x89, 0x1D, 0xA8, 0x22, 0x57, 0x00}},
      {0x16E024, Zeros(10)},
      {0x16E02E, Zeros(6)}}},
    {2,
     L"--hp=40 --hp-max=250 --map=35,2 --pos=9,120 --money=7",
     40,
     250,
     35,
     2,
     9,
     120,
     7,
     Join(Join({{0x51D231, {0xE9, 0xCA, 0x0D, 0xC5, 0xFF}}, {0x51D236, {0x90}}, {0x51D237, {0x90}}},
               kKillAllPiece),
          {{0x16E00F, {0xE9, 0x24, 0xF2, 0x3A, 0x00}}, {0x16E014, {0x90}}}),
     Join({{0x51D231, {0x39, 0x54, 0x88, 0xBC}}, {0x51D235, {0x8D, 0x4D, 0x80}}}, kKillAllPieceOff),
     {{0x51D30B, {0xE9, 0x04, 0x0D, 0xC5, 0xFF}},
      {0x51D310, {0x90}},
      {0x16E014, {0x81, 0x05, 0xB4, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00}},
      {0x16E01E, {0xE9, 0xEE, 0xF2, 0x3A, 0x00}},
      {0x16E023, {0x90}}},
     {{0x51D30B, {0x89, 0x15, 0xB4, 0x22, 0x57, 0x00}},
      {0x16E014, Zeros(10)},
      {0x16E01E, Zeros(6)}},
     0x16E01A,
     {{0x53BEDE, {0xE9, 0x41, 0x21, 0xC3, 0xFF}},
      {0x53BEE3, {0x90}},
      {0x16E024, {0x81, 0x05, 0xA8, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00}},
      {0x16E02E, {0xE9, 0xB1, 0xDE, 0x3C, 0x00}},
      {0x16E033, {0x90}}},
     {{0x53BEDE, {0x89, 0x1D, 0xA8, 0x22, 0x57, 0x00}},
      {0x16E024, Zeros(10)},
      {0x16E02E, Zeros(6)}}},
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
  if (!game_->RunsSiteCode()) GTEST_SKIP() << "a 64-bit stand-in cannot run the 32-bit sites";
  const EditionPatches& edition = GetParam();
  Apply(edition.experienceOn);
  const int32_t before = game_->Read32(sg::kExperience);
  EXPECT_EQ(game_->GainExperience(37), before + 100);
  EXPECT_EQ(game_->GainExperience(5), before + 200);
  // The multiplier box writes the immediate: 7 x 100.
  ASSERT_TRUE(game_->Write32(edition.experienceImmediate, 700));
  EXPECT_EQ(game_->GainExperience(5), before + 900);
  // Money is not touched by it.
  const int32_t money = game_->Read32(sg::kMoney);
  EXPECT_EQ(game_->GainMoney(3), money + 3);

  Apply(edition.experienceOff);
  EXPECT_EQ(game_->GainExperience(1), before + 901);
  EXPECT_EQ(game_->ReadBytes(sg::kCodeArea, sg::kCodeAreaSize), Zeros(sg::kCodeAreaSize));
}

TEST_P(StandinTest, MoneyPatchAddsItsImmediateInsteadOfStoring) {
  if (!game_->RunsSiteCode()) GTEST_SKIP() << "a 64-bit stand-in cannot run the 32-bit sites";
  const EditionPatches& edition = GetParam();
  Apply(edition.moneyOn);
  const int32_t before = game_->Read32(sg::kMoney);
  EXPECT_EQ(game_->GainMoney(12), before + 100);
  ASSERT_TRUE(game_->Write32(0x16E02A, 25500));  // the highest multiplier, 255
  EXPECT_EQ(game_->GainMoney(12), before + 25600);
  const int32_t experience = game_->Read32(sg::kExperience);
  EXPECT_EQ(game_->GainExperience(4), experience + 4);

  Apply(edition.moneyOff);
  EXPECT_EQ(game_->GainMoney(12), before + 25612);
}

TEST_P(StandinTest, KillAllPatchMakesTheNextCheckKillEveryMonster) {
  if (!game_->RunsSiteCode()) GTEST_SKIP() << "a 64-bit stand-in cannot run the 32-bit sites";
  const EditionPatches& edition = GetParam();
  EXPECT_EQ(game_->CheckMonsters(), 0);
  const int32_t kills = game_->KillCount();
  Apply(edition.killAllOn);
  EXPECT_EQ(game_->CheckMonsters(), sg::kMonsterCount);
  EXPECT_EQ(game_->CheckMonsters(), sg::kMonsterCount);
  EXPECT_EQ(game_->KillCount(), kills + 2 * sg::kMonsterCount);

  Apply(edition.killAllOff);
  EXPECT_EQ(game_->CheckMonsters(), 0);
  EXPECT_EQ(game_->ReadBytes(sg::kCodeArea, sg::kCodeAreaSize), Zeros(sg::kCodeAreaSize));
}

TEST_P(StandinTest, AllThreePatchesTogetherAndTheClockRunsThem) {
  if (!game_->RunsSiteCode()) GTEST_SKIP() << "a 64-bit stand-in cannot run the 32-bit sites";
  const EditionPatches& edition = GetParam();
  // Kill-all first: its list ends with a no-op at 0x16E014, the first byte of
  // the set-2 experience piece, which would turn that piece into garbage that
  // crashes the game (and the stand-in) at the next experience gain.
  Apply(edition.killAllOn);
  Apply(edition.experienceOn);
  Apply(edition.moneyOn);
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

  Apply(edition.experienceOff);
  Apply(edition.moneyOff);
  Apply(edition.killAllOff);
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
