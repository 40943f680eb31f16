// The code patches, multipliers and flags end to end: the trainer works the
// stand-in game of each edition set, and the stand-in runs the patched code
// for real.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "cheats/code_patches.h"
#include "tests/windows/driver.h"
#include "tests/windows/game_code.h"

namespace ravelin::e2e {
namespace {

namespace sg = ravelin::standin;
using Bytes = std::vector<uint8_t>;

constexpr int kSets[] = {1, 2};

std::vector<const PatchSwitch*> SwitchesOf(int set) {
  std::vector<const PatchSwitch*> switches;
  for (const PatchSwitch& s : PatchSwitches()) {
    if (static_cast<int>(s.set) == set) switches.push_back(&s);
  }
  return switches;  // kill-all, experience, money
}

Bytes OwnBytes(const PatchSwitch& s) {
  return Bytes(s.gameBytes.begin(), s.gameBytes.begin() + s.siteSize);
}

// The site as a switched-on patch leaves it: the jump and its no-ops.
Bytes JumpBytes(const PatchSwitch& s) {
  Bytes bytes(s.siteSize);
  for (const PatchWrite& step : s.on) {
    const uint32_t at = ParseAddressText(step.address);
    if (at < s.site || at >= s.site + s.siteSize) continue;
    std::copy_n(step.bytes.begin(), step.size, bytes.begin() + (at - s.site));
  }
  return bytes;
}

// The multiplier box beside an experience or money switch.
std::wstring MultiplierBox(const PatchSwitch& s) {
  std::wstring box(s.box);
  box.replace(0, 3, L"编辑框");
  return box;
}

class CheatsTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game_.Start(L"--paused --set=" + std::to_wstring(GetParam()), folder_));
    ASSERT_TRUE(trainer_.Start(folder_));
    ASSERT_TRUE(WaitUntil([&] { return trainer_.ShowsGameLoaded(); }));
    start_ = GameCode::Of(game_);
  }
  void TearDown() override {
    EXPECT_TRUE(game_.process().Running()) << "exit code " << game_.process().ExitCode();
  }

  Bytes SiteNow(const PatchSwitch& s) const { return e2e::SiteNow(game_, s); }

  // Clicks the box and answers the edition question; returns the text of a
  // second box if one followed (answered with OK), or "".
  std::wstring Check(const PatchSwitch& s, int answer) {
    EXPECT_TRUE(trainer_.Click(s.box));
    const auto question = trainer_.WaitForMessageBox();
    if (!question) {
      ADD_FAILURE() << "no edition question";
      return {};
    }
    EXPECT_EQ(question->caption, L"信息：");
    EXPECT_EQ(question->text, s.prompt);
    EXPECT_TRUE(question->hasYes && question->hasNo);
    EXPECT_FALSE(question->hasIcon);
    EXPECT_TRUE(trainer_.AnswerMessageBox(*question, answer));
    std::optional<MessageBoxInfo> told;
    if (answer == IDYES) {
      // The handler either refuses with a second box or switches the patch
      // on without a word: wait, with the usual deadline, for one of the two.
      EXPECT_TRUE(WaitUntil([&] {
        told = trainer_.FindMessageBox();
        return told || (SiteNow(s) == JumpBytes(s) && trainer_.Checked(s.box));
      }));
    } else {
      trainer_.Checked(s.box);  // a read waits for the handler to end
      told = trainer_.FindMessageBox();
    }
    if (told) {
      EXPECT_EQ(told->caption, L"信息：");
      EXPECT_FALSE(told->hasIcon);
      EXPECT_TRUE(trainer_.AnswerMessageBox(*told, IDOK));
      return told->text;
    }
    return {};
  }

  void ExpectGameUntouched() { start_.ExpectIn(game_); }

  ScratchFolder folder_;
  StandinGame game_;
  Trainer trainer_;
  GameCode start_;  // the game's code as the test found it
};

TEST_P(CheatsTest, PatchesRunForRealAndComeOffCleanly) {
  const auto switches = SwitchesOf(GetParam());
  const PatchSwitch& kill = *switches[0];
  const PatchSwitch& experience = *switches[1];
  const PatchSwitch& money = *switches[2];

  EXPECT_EQ(Check(kill, IDYES), L"");
  EXPECT_TRUE(trainer_.Checked(kill.box));
  EXPECT_EQ(game_.CheckMonsters(), sg::kMonsterCount);
  ASSERT_TRUE(trainer_.Click(kill.box));
  EXPECT_EQ(game_.CheckMonsters(), 0);
  EXPECT_EQ(SiteNow(kill), OwnBytes(kill));

  for (const PatchSwitch* s : {&experience, &money}) {
    const bool isExperience = s == &experience;
    const uint32_t value = isExperience ? sg::kExperience : sg::kMoney;
    auto gain = [&](int32_t n) {
      return isExperience ? game_.GainExperience(n) : game_.GainMoney(n);
    };
    // The piece starts with the amount its box shows.
    ASSERT_TRUE(trainer_.Type(MultiplierBox(*s), L"3", true));
    EXPECT_EQ(Check(*s, IDYES), L"");
    EXPECT_TRUE(trainer_.Checked(s->box));
    const int32_t before = game_.Read32(value);
    EXPECT_EQ(gain(37), before + 300);
    ASSERT_TRUE(trainer_.Type(MultiplierBox(*s), L"12", true));
    EXPECT_TRUE(WaitUntil([&] { return game_.Read32(s->piece + 6) == 1200; }));
    EXPECT_EQ(gain(5), before + 1500);
    ASSERT_TRUE(trainer_.Click(s->box));
    EXPECT_FALSE(trainer_.Checked(s->box));
    EXPECT_EQ(gain(5), before + 1505);
    EXPECT_EQ(SiteNow(*s), OwnBytes(*s));
  }
  EXPECT_EQ(game_.ReadBytes(sg::kCodeArea, sg::kCodeAreaSize), Bytes(sg::kCodeAreaSize, 0));
}

TEST_P(CheatsTest, TheOtherEditionsSwitchesAreRefusedAndNoChangesNothing) {
  for (const PatchSwitch* s : SwitchesOf(3 - GetParam())) {
    EXPECT_EQ(Check(*s, IDYES), kPatchNotFitText);
    EXPECT_FALSE(trainer_.Checked(s->box));
  }
  for (const PatchSwitch* s : SwitchesOf(GetParam())) {
    EXPECT_EQ(Check(*s, IDNO), L"");
    EXPECT_FALSE(trainer_.Checked(s->box));
  }
  ExpectGameUntouched();
  EXPECT_EQ(game_.CheckMonsters(), 0);
}

// How many random toggles per edition set: a few in CI, as many as asked
// for by scripts/stress_cheats.sh (RAVELIN_STRESS_TOGGLES).
int TogglesToRun() {
  if (const char* asked = std::getenv("RAVELIN_STRESS_TOGGLES")) {
    if (const int n = std::atoi(asked); n > 0) return n;
  }
  return 30;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A thread of the game runs the three sites over and over while the trainer
// switches patches on and off at random; the game never sees a half-written
// patch, and everything switched off leaves the game as it was.
TEST_P(CheatsTest, SurvivesRandomSwitchingWhileTheSitesRun) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  game_.SetBusy(true);
  std::mt19937 random(20261212u + GetParam());
  const auto all = PatchSwitches();
  const int toggles = TogglesToRun();
  int on = 0, off = 0, refused = 0, done = 0;
  std::vector<double> onTimes, offTimes;
  const Clock::time_point start = Clock::now();
  for (; done < toggles && game_.process().Running(); ++done) {
    const PatchSwitch& s = all[random() % all.size()];
    if (trainer_.Checked(s.box)) {
      const Clock::time_point clicked = Clock::now();
      ASSERT_TRUE(trainer_.Click(s.box));
      // A refusal to switch off (a thread stayed inside) says so and keeps the box.
      if (const auto told = trainer_.WaitForMessageBox(0s)) {
        trainer_.AnswerMessageBox(*told, IDOK);
        ++refused;
      } else if (!trainer_.Checked(s.box)) {
        offTimes.push_back(ms(Clock::now() - clicked));
        ++off;
      }
      continue;
    }
    const bool yes = random() % 3 != 0;
    EXPECT_TRUE(trainer_.Click(s.box));
    const auto question = trainer_.WaitForMessageBox();
    ASSERT_TRUE(question.has_value());
    const Clock::time_point answered = Clock::now();
    ASSERT_TRUE(trainer_.AnswerMessageBox(*question, yes ? IDYES : IDNO));
    // The read returns when the handler has ended or shows its next box.
    const bool checked = trainer_.Checked(s.box);
    const Clock::duration took = Clock::now() - answered;
    // Only a switch that did not take may still be putting up its refusal.
    if (const auto told = trainer_.WaitForMessageBox(yes && !checked ? kDeadline : 0ms)) {
      trainer_.AnswerMessageBox(*told, IDOK);
      ++refused;
    } else if (checked) {
      onTimes.push_back(ms(took));
      ++on;
    }
  }
  const double seconds = ms(Clock::now() - start) / 1000;
  for (const PatchSwitch& s : all) {
    for (int tries = 0; tries < 5 && trainer_.Checked(s.box); ++tries) {
      trainer_.Click(s.box);
      if (const auto told = trainer_.WaitForMessageBox(0s)) trainer_.AnswerMessageBox(*told, IDOK);
    }
  }
  const bool survived = game_.process().Running();
  const int32_t steps = survived ? game_.SetBusy(false) : 0;
  const int32_t cut = survived ? game_.CutRuns() : 0;
  std::printf(
      "set %d: %d toggles, %d switched on, %d switched off, %d refused, %d game crashes; "
      "%d game steps meanwhile (%d interpreted runs cut by a rewrite); %.1f s in all; "
      "median on after Yes %.0f ms, off %.0f ms\n",
      GetParam(), done, on, off, refused, survived ? 0 : 1, steps, cut, seconds, Median(onTimes),
      Median(offTimes));
  ASSERT_TRUE(survived) << "exit code " << game_.process().ExitCode();
  // The run must really have put patches in; how many get through depends on
  // how often the game's busy thread sits in a site, which timing decides.
  EXPECT_GT(on, 0);
  EXPECT_GT(steps, 0);
  for (const PatchSwitch& s : all) EXPECT_FALSE(trainer_.Checked(s.box));
  ExpectGameUntouched();
  const int32_t experience = game_.Read32(sg::kExperience);
  EXPECT_EQ(game_.GainExperience(3), experience + 3);
}

INSTANTIATE_TEST_SUITE_P(EditionSets, CheatsTest, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return "Set" + std::to_string(info.param); });

}  // namespace
}  // namespace ravelin::e2e
