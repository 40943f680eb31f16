#include "gamelink/monitor.h"

#include <gtest/gtest.h>

#include <map>

#include "gamelink/denied_write_notice.h"
#include "gamelink/find_top_window.h"
#include "gamelink/game_access.h"
#include "gamelink/game_link.h"
#include "gamelink/globals.h"
#include "tests/support/game_link_fixture.h"
#include "tests/support/scripted_prompt.h"
#include "ui/control_table.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::FakeProcessPort;
using testing::Transfer;

// The headless view, counting the writes the monitor makes.
class CountingForm : public HeadlessForm {
 public:
  void SetText(std::wstring_view control, std::wstring_view text) override {
    ++textWrites[std::wstring(control)];
    HeadlessForm::SetText(control, text);
  }
  void SetEnabled(std::wstring_view control, bool enabled) override {
    ++enableWrites[std::wstring(control)];
    HeadlessForm::SetEnabled(control, enabled);
  }
  int TextWrites() const {
    int n = 0;
    for (const auto& [name, count] : textWrites) n += count;
    return n;
  }
  int EnableWrites() const {
    int n = 0;
    for (const auto& [name, count] : enableWrites) n += count;
    return n;
  }
  std::map<std::wstring, int> textWrites, enableWrites;
};

class MonitorTest : public testing::GameLinkFixture<CountingForm> {
 protected:
  void SetGame(int32_t hp, int32_t hpMax, int32_t mp, int32_t mpMax, int32_t experience,
               int32_t level, int32_t x, int32_t y, int32_t money, int32_t load, int32_t group,
               int32_t number) {
    const int32_t values[] = {hp, hpMax, mp,    mpMax, experience, level,
                              x,  y,     money, load,  group,      number};
    for (int i = 0; i < kStatusCount; ++i) {
      processes.PokeInt32(kGame, ParseAddressText(kStatusAddressTexts[i]), values[i]);
    }
  }
  void ExpectNotLoaded() {
    EXPECT_EQ(GamePid.load(), -1);
    for (auto control : FeatureControls()) EXPECT_FALSE(form.Enabled(control)) << control.size();
    for (auto box : FeatureCheckBoxes()) EXPECT_FALSE(form.Checked(box));
    for (auto label : {L"标签_等级", L"标签_经验", L"标签_负重", L"标签_金钱"}) {
      EXPECT_EQ(form.Text(label), L"0");
    }
    EXPECT_EQ(form.Text(L"标签_HP"), L"0/0");
    EXPECT_EQ(form.Text(L"标签_MP"), L"0/0");
    EXPECT_EQ(form.Text(L"标签28"), L" ");
    EXPECT_EQ(form.ItemCount(L"列表框1"), 0);
    EXPECT_EQ(form.Text(L"标签8"), kNotLoadedText);
    EXPECT_EQ(form.Text(L"标签31"), kCreditText);
  }
  void ExpectLoaded() {
    EXPECT_EQ(GamePid.load(), kGame);
    for (auto control : FeatureControls()) EXPECT_TRUE(form.Enabled(control));
    EXPECT_EQ(form.Text(L"标签8"), kLoadedText);
    EXPECT_EQ(form.Text(L"标签31"), kCreditText);
  }
  // What a user left behind: boxes on, places recorded.
  void FillControls() {
    for (auto box : FeatureCheckBoxes()) form.SetChecked(box, true);
    form.AddItem(L"列表框1", L"无名村 120,87");
    form.SetText(L"标签28", L"无名村 120,87");
  }
};

TEST_F(MonitorTest, NoGameIsNotLoadedWithoutAnyTransfer) {
  // No window at all, a hidden game window, a window of another class.
  const std::function<void()> scenes[] = {
      [] {},
      [this] { windows.AddWindow(kGame, L"ThunderRT6FormDC", L"麒麟传说", false); },
      [this] { windows.AddWindow(kGame, L"ThunderRT6Main", L"麒麟传说"); },
  };
  for (const auto& scene : scenes) {
    scene();
    FillControls();
    Cycle();
    ExpectNotLoaded();
    EXPECT_EQ(processes.Transfers().size(), 0u);
    // What failed reads give: -1, and -1 + 7 for the coordinates.
    const CharacterStatus failed = {-1, -1, -1, -1, -1, -1, 6, 6, -1, -1, -1, -1};
    EXPECT_EQ(link.Monitor().Status(), failed);
    // Repeated every cycle: the list is emptied again.
    form.AddItem(L"列表框1", L"海滩 1,2");
    Cycle();
    EXPECT_EQ(form.ItemCount(L"列表框1"), 0);
  }
}

TEST_F(MonitorTest, GameShowsUpAndValueLabelsCatchUpOneCycleLater) {
  SetGame(80, 120, 30, 40, 123456, 27, 113, 80, 5000, 300, 1, 1);
  Cycle();  // no game yet
  ExpectNotLoaded();

  ShowGame();
  Cycle();
  ExpectLoaded();
  // The previous cycle found no game: its values are what a failed read gives.
  EXPECT_EQ(form.Text(L"标签_等级"), L"-1");
  EXPECT_EQ(form.Text(L"标签_HP"), L"-1/-1");
  // The location is taken from this cycle's reads.
  EXPECT_EQ(form.Text(L"标签28"), L"无名村 120,87");

  Cycle();
  EXPECT_EQ(form.Text(L"标签_等级"), L"27");
  EXPECT_EQ(form.Text(L"标签_经验"), L"123456");
  EXPECT_EQ(form.Text(L"标签_HP"), L"80/120");
  EXPECT_EQ(form.Text(L"标签_MP"), L"30/40");
  EXPECT_EQ(form.Text(L"标签_负重"), L"300");
  EXPECT_EQ(form.Text(L"标签_金钱"), L"5000");
}

TEST_F(MonitorTest, FirstCycleShowsZeros) {
  SetGame(80, 120, 30, 40, 1, 27, 113, 80, 5000, 300, 1, 1);
  ShowGame();
  Cycle();
  ExpectLoaded();
  EXPECT_EQ(form.Text(L"标签_等级"), L"0");
  EXPECT_EQ(form.Text(L"标签_HP"), L"0/0");
  EXPECT_EQ(form.Text(L"标签_MP"), L"0/0");
}

TEST_F(MonitorTest, TwelveReadsInTableOrder) {
  SetGame(1, 2, 3, 4, 5, 6, -7, 1000, 9, 10, 35, 2);
  ShowGame();
  Cycle();
  const auto log = processes.Transfers();
  ASSERT_EQ(log.size(), 36u);
  for (int i = 0; i < kStatusCount; ++i) {
    EXPECT_EQ(log[3 * i].kind, Transfer::kOpen);
    EXPECT_EQ(log[3 * i + 1].kind, Transfer::kRead);
    EXPECT_EQ(log[3 * i + 1].address, ParseAddressText(kStatusAddressTexts[i]));
    EXPECT_EQ(log[3 * i + 1].bytes.size(), 4u);
    EXPECT_EQ(log[3 * i + 2].kind, Transfer::kClose);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(log[3 * i + k].pid, kGame);
  }
  const CharacterStatus expected = {1, 2, 3, 4, 5, 6, 0, 1007, 9, 10, 35, 2};
  EXPECT_EQ(link.Monitor().Status(), expected);
  EXPECT_EQ(form.Text(L"标签28"), L"海滩 0,1007");
}

TEST_F(MonitorTest, MapLabel) {
  ShowGame();
  const struct {
    int32_t group, number, x, y;
    std::wstring_view label;
  } cases[] = {
      {1, 1, 113, 80, L"无名村 120,87"},
      {35, 2, 0, 0, L"海滩 7,7"},
      {34, 1, -10, 3, L"海滩 -3,10"},
      {23, 1, 50, 50, L"海滩 -3,10"},                   // outside the table: unchanged
      {2, 10, 2147483647, -8, L"蛙洞 -2147483642,-1"},  // the bias wraps as a 32-bit value
  };
  for (const auto& c : cases) {
    SetGame(1, 1, 1, 1, 1, 1, c.x, c.y, 1, 1, c.group, c.number);
    Cycle();
    EXPECT_EQ(form.Text(L"标签28"), c.label) << c.group << "/" << c.number;
  }
}

TEST_F(MonitorTest, FailedReadsShowMinusOneAndCoordinatesSix) {
  constexpr int32_t kUnmapped = 5150;  // a process whose status addresses are not mapped
  processes.AddProcess(kUnmapped, 0x100000, 0x1000);
  windows.AddWindow(kUnmapped, L"ThunderRT6FormDC");
  form.SetText(L"标签28", L"old");
  Cycle();
  Cycle();
  EXPECT_EQ(GamePid.load(), kUnmapped);
  EXPECT_EQ(form.Text(L"标签_等级"), L"-1");
  EXPECT_EQ(form.Text(L"标签_HP"), L"-1/-1");
  EXPECT_EQ(link.Monitor().Status()[kStatusX], 6);
  EXPECT_EQ(link.Monitor().Status()[kStatusY], 6);
  EXPECT_EQ(form.Text(L"标签28"), L"old");
}

TEST_F(MonitorTest, GameExitsAndTheNextCycleIsNotLoaded) {
  SetGame(80, 120, 30, 40, 1, 27, 113, 80, 5000, 300, 1, 1);
  const WindowHandle game = ShowGame();
  Cycle();
  Cycle();
  ExpectLoaded();
  FillControls();

  windows.RemoveWindow(game);
  processes.RemoveProcess(kGame);
  processes.ClearTransfers();
  Cycle();
  ExpectNotLoaded();
  EXPECT_TRUE(processes.Transfers().empty());
}

TEST_F(MonitorTest, WindowGoneWithinTheCycle) {
  // The window is found, then gone before its owner is asked for.
  windows.RemoveOnceFound(ShowGame());
  FillControls();
  Cycle();
  ExpectNotLoaded();
  EXPECT_TRUE(processes.Transfers().empty());
}

TEST_F(MonitorTest, FirstVisibleGameWindowWins) {
  windows.AddWindow(11, L"ThunderRT6FormDC", L"", false);
  windows.AddWindow(12, L"Notepad", L"");
  ShowGame();
  windows.AddWindow(13, L"ThunderRT6FormDC", L"");
  Cycle();
  ExpectLoaded();
}

TEST_F(MonitorTest, OpacityFollowsTheSlider) {
  const struct {
    int position;
    uint8_t alpha;
  } cases[] = {{1, 255}, {9, 135}, {17, 15}, {2, 240}};
  for (const auto& c : cases) {
    form.SetPosition(L"滑块条1", c.position);
    Cycle();
    const auto o = windows.OpacityOf(kMainWindow);
    EXPECT_EQ(o.alpha, c.alpha) << c.position;
    EXPECT_EQ(o.exStyle, 0x80000u);
    EXPECT_EQ(o.colourKey, 0u);
    EXPECT_EQ(o.flags, 2u);
  }
}

TEST_F(MonitorTest, OpacitySetAgainOnlyWhenSomethingDiffers) {
  form.SetPosition(L"滑块条1", 9);
  Cycle();
  Cycle();
  EXPECT_EQ(windows.OpacityOf(kMainWindow).attributeWrites, 1);
  // Another hand changed the style: the cycle puts the bare layered bit back.
  windows.SetExStyleDirectly(kMainWindow, 0x80000 | 0x100);
  Cycle();
  EXPECT_EQ(windows.OpacityOf(kMainWindow).exStyle, 0x80000u);
  EXPECT_EQ(windows.OpacityOf(kMainWindow).attributeWrites, 2);
}

TEST_F(MonitorTest, ControlsWrittenOnlyOnChange) {
  SetGame(80, 120, 30, 40, 1, 27, 113, 80, 5000, 300, 1, 1);
  ShowGame();
  Cycle();
  Cycle();
  const int texts = form.TextWrites();
  const int enables = form.EnableWrites();
  Cycle();
  EXPECT_EQ(form.TextWrites(), texts);
  EXPECT_EQ(form.EnableWrites(), enables);
  // One value changes: one label is written.
  processes.PokeInt32(kGame, 0x5722A8, 5001);
  Cycle();
  Cycle();
  EXPECT_EQ(form.TextWrites(), texts + 1);
  EXPECT_EQ(form.textWrites[L"标签_金钱"], 2);
}

TEST_F(MonitorTest, CyclesNotYetShownAreMergedIntoOneTask) {
  SetGame(80, 120, 30, 40, 1, 27, 113, 80, 5000, 300, 1, 1);
  const WindowHandle game = ShowGame();
  Cycle();
  FillControls();
  windows.SetVisible(game, false);
  link.Monitor().RunCycle();  // not loaded
  windows.SetVisible(game, true);
  // No game is taken while the not-loaded cycle has not been shown: a box
  // may still be checked for the game that went.
  link.Monitor().RunCycle();
  EXPECT_EQ(GamePid.load(), -1);
  EXPECT_EQ(form.PostedCount(), 1u);
  form.DrainPosted();
  ExpectNotLoaded();
  Cycle();
  ExpectLoaded();
  EXPECT_EQ(form.Text(L"标签28"), L"无名村 120,87");
}

// The held game's identity is asked on the first value's own open: a cycle
// costs twelve opens and nothing more. Only a game that refuses the full
// open is asked apart, with the least rights.
TEST_F(MonitorTest, TheHeldGameIsCheckedOnTheFirstValuesOwnOpen) {
  SetGame(80, 120, 30, 40, 1, 27, 113, 80, 5000, 300, 1, 1);
  ShowGame();
  Cycle();
  processes.ClearTransfers();
  const int byId = processes.CreationTimesById();
  const int byToken = processes.CreationTimesByToken();
  Cycle();
  EXPECT_EQ(processes.Transfers().size(), 36u);
  EXPECT_EQ(processes.CreationTimesById(), byId);
  EXPECT_EQ(processes.CreationTimesByToken(), byToken + 1);
  EXPECT_EQ(link.Monitor().Status()[kStatusHp], 80);
  EXPECT_EQ(processes.OpenCount(), 0u);

  processes.Deny(kGame);
  Cycle();
  ExpectLoaded();
  EXPECT_EQ(processes.CreationTimesById(), byId + 1);
  EXPECT_EQ(link.Monitor().Status()[kStatusHp], -1);
  processes.Allow(kGame);
  Cycle();
  EXPECT_EQ(link.Monitor().Status()[kStatusHp], 80);
  EXPECT_EQ(processes.OpenCount(), 0u);
  processes.ClearTransfers();
}

// A loaded game whose values stay as they are (paused) is not shown again:
// the window's thread is not woken. The slider moves the opacity at once.
TEST_F(MonitorTest, AnUnchangedGameIsNotHandedAgainAndTheSliderActsAtOnce) {
  SetGame(80, 120, 30, 40, 1, 27, 113, 80, 5000, 300, 1, 1);
  ShowGame();
  Cycle();
  Cycle();
  link.Monitor().RunCycle();
  EXPECT_EQ(form.PostedCount(), 0u);
  processes.PokeInt32(kGame, ParseAddressText(kStatusAddressTexts[kStatusHp]), 81);
  link.Monitor().RunCycle();  // read now, shown on the next cycle's display
  link.Monitor().RunCycle();
  EXPECT_EQ(form.PostedCount(), 1u);
  form.DrainPosted();
  EXPECT_EQ(form.Text(L"标签_HP"), L"81/120");

  form.SetPosition(L"滑块条1", 9);
  form.Raise(L"滑块条1", FormEvent::kContentChanged);
  EXPECT_EQ(windows.OpacityOf(kMainWindow).alpha, 135);
  processes.ClearTransfers();
}

// A game that runs with more rights than the trainer is attached all the
// same (its creation time is asked with the least rights), so its refused
// writes reach the port that tells the player.
TEST_F(MonitorTest, AGameThatRefusesTheTrainerIsAttachedAllTheSame) {
  processes.Deny(kGame);
  ShowGame();
  Cycle();
  ExpectLoaded();
  EXPECT_EQ(attachment.Current().pid, kGame);
  EXPECT_EQ(link.Monitor().Status()[kStatusHp], -1);
  // Every open named the game; the reads through the refused opens are
  // logged against no process (0), which the fixture would take for a
  // transfer to pid 0.
  for (const Transfer& t : processes.Transfers()) {
    if (t.kind == Transfer::kOpen) {
      EXPECT_EQ(t.pid, kGame);
    }
  }
  processes.ClearTransfers();
}

// While the attached game owns a visible game window it stays the game,
// whichever window comes first.
TEST_F(MonitorTest, HoldsOnToTheAttachedGame) {
  constexpr int32_t kOther = 3121;
  processes.AddProcess(kOther);
  const WindowHandle game = ShowGame();
  Cycle();
  FillControls();
  windows.AddWindow(kOther, L"ThunderRT6FormDC", L"麒麟传说");
  windows.RemoveWindow(game);
  ShowGame();  // now after the other one
  processes.ClearTransfers();
  Cycle();
  ExpectLoaded();
  for (auto box : FeatureCheckBoxes()) EXPECT_TRUE(form.Checked(box));
  for (const Transfer& t : processes.Transfers()) EXPECT_EQ(t.pid, kGame);
}

// The search walks the game's class one window at a time, and the game's
// window can move to the front while it does (the player clicks into it).
TEST_F(MonitorTest, AGameWindowThatMovesMidSearchIsNeitherLostNorMissed) {
  constexpr int32_t kOther = 3121;
  processes.AddProcess(kOther);
  // Not yet attached: behind a hidden window of the class.
  const WindowHandle hidden = windows.AddWindow(kOther, L"ThunderRT6FormDC", L"", false);
  const WindowHandle game = ShowGame();
  windows.MoveToFrontAtLookup(game, 2);
  Cycle();
  ExpectLoaded();
  // Attached: behind another program's window of the class.
  FillControls();
  windows.RemoveWindow(hidden);
  windows.MoveToFront(windows.AddWindow(kOther, L"ThunderRT6FormDC", L"别的程序"));
  windows.MoveToFrontAtLookup(game, 2);
  Cycle();
  ExpectLoaded();
  for (auto box : FeatureCheckBoxes()) EXPECT_TRUE(form.Checked(box));
  EXPECT_EQ(form.ItemCount(L"列表框1"), 1);
}

// A posted task that opens a box (the refused-write notice) must not hold
// the displays queued behind it until the box is closed: the box's message
// loop runs them.
TEST_F(MonitorTest, DisplayFollowsTheGameWhileANoticeIsOpen) {
  SetGame(80, 120, 30, 40, 1, 27, 113, 80, 5000, 300, 1, 1);
  const WindowHandle game = ShowGame();
  Cycle();
  Cycle();
  testing::ScriptedPrompt prompt;
  form.Post([&] { prompt.Show(kInfoCaption, kDeniedWriteText, PromptButtons::kOk); });
  processes.PokeInt32(kGame, 0x572258, 50);  // HP
  link.Monitor().RunCycle();
  prompt.WhileNextIsOpen([&] {
    form.DrainPosted();  // what the box's loop delivers
    Cycle();
    EXPECT_EQ(form.Text(L"标签_HP"), L"50/120");
    windows.RemoveWindow(game);
    Cycle();
    ExpectNotLoaded();
  });
  form.DrainPosted();
  EXPECT_EQ(prompt.Boxes().size(), 1u);
}

// A wake-up of the window's thread can get lost (Wine's dialog loop drops
// the message it fetched when a sent message closed the box). The display
// must go on all the same, and a game that quits must still be let go.
TEST_F(MonitorTest, ALostWakeUpDoesNotStopTheDisplay) {
  constexpr int32_t kOther = 3121;
  const auto cyclesUntil = [&](std::wstring_view status) {
    for (int cycle = 0; cycle < 20; ++cycle) {
      Cycle();
      if (form.Text(L"标签8") == status) return true;
    }
    return false;
  };
  const WindowHandle game = ShowGame();
  form.LoseWakeUps(1);
  ASSERT_TRUE(cyclesUntil(kLoadedText));
  ExpectLoaded();
  FillControls();
  windows.RemoveWindow(game);
  form.LoseWakeUps(1);
  ASSERT_TRUE(cyclesUntil(kNotLoadedText));
  ExpectNotLoaded();
  // And the next game is taken.
  processes.AddProcess(kOther);
  windows.AddWindow(kOther, L"ThunderRT6FormDC", L"麒麟传说");
  form.LoseWakeUps(1);
  ASSERT_TRUE(cyclesUntil(kLoadedText));
  EXPECT_EQ(GamePid.load(), kOther);
}

// The game's window replaced by another process's in one cycle, or the
// game's id given to a new process: that cycle is not loaded (boxes
// unchecked, guards stopped, list emptied) and writes nowhere; only a
// later cycle takes the new process.
TEST_F(MonitorTest, AnotherProcessInTheGamesPlaceIsTheGameGoingAndAnotherComing) {
  constexpr int32_t kOther = 3121;
  const std::function<int32_t(WindowHandle)> changes[] = {
      [this](WindowHandle game) {
        windows.RemoveWindow(game);
        windows.AddWindow(kOther, L"ThunderRT6FormDC", L"麒麟传说");
        return kOther;
      },
      [this](WindowHandle) {
        processes.ReuseProcessId(kGame);
        return kGame;
      },
  };
  for (const auto& change : changes) {
    processes.AddProcess(kOther);
    SetGame(1, 500, 1, 200, 1, 27, 113, 80, 5000, 300, 1, 1);  // both at the guards' threshold
    const WindowHandle game = ShowGame();
    Cycle();
    const GameTarget before = attachment.Current();
    FillControls();
    form.SetChecked(L"选择框_HP保护", false);
    form.Click(L"选择框_HP保护");  // a running guard
    form.Paste(L"编辑框1", L"0");  // nothing to restore yet
    ASSERT_TRUE(link.HpGuard().Running());

    const int32_t next = change(game);
    for (int32_t pid : {kGame, kOther}) processes.PokeInt32(pid, 0x572258, 0);
    processes.ClearTransfers();
    Cycle();
    ExpectNotLoaded();
    EXPECT_FALSE(link.HpGuard().Running());
    EXPECT_NE(attachment.Current().generation, before.generation);
    Cycle();
    EXPECT_EQ(form.Text(L"标签8"), kLoadedText);
    EXPECT_EQ(GamePid.load(), next);
    EXPECT_EQ(attachment.Current().pid, next);
    EXPECT_NE(attachment.Current().identity, before.identity);
    EXPECT_TRUE(processes.Writes().empty());

    windows.RemoveWindow(FindProcessWindow(windows, kGameWindowClass, next));
    processes.RemoveProcess(kGame);
    processes.RemoveProcess(kOther);
    processes.AddProcess(kGame);
    Cycle();
  }
}

// A cycle lets go of the held game only on proof that it is gone: its
// window gone, or its id taken by another process. A question that could
// not be put (the identity unreadable for a cycle, as on a busy machine)
// keeps it: boxes, guards and recorded places stay, the values show as
// failed reads do for that cycle, and the next cycle reads the game again.
TEST_F(MonitorTest, OnlyProofThatTheGameIsGoneLetsGoOfIt) {
  using enum HeldIdentity;
  const struct {
    bool windowThere;
    HeldIdentity identity;
    bool keeps;
  } cases[] = {
      {true, kSame, true},   {true, kUnknown, true},   {true, kOther, false},
      {false, kSame, false}, {false, kUnknown, false}, {false, kOther, false},
  };
  for (const auto& c : cases) {
    const std::string name =
        std::to_string(c.windowThere) + "/" + std::to_string(static_cast<int>(c.identity));
    EXPECT_EQ(LetsGoOfHeldGame(c.windowThere, c.identity), !c.keeps) << name;

    SetGame(80, 120, 30, 40, 1, 27, 113, 80, 5000, 300, 1, 1);
    const WindowHandle game = ShowGame();
    Cycle();
    Cycle();
    const GameTarget before = attachment.Current();
    FillControls();
    form.SetChecked(L"选择框_HP保护", false);
    form.Click(L"选择框_HP保护");
    form.Paste(L"编辑框1", L"0");  // nothing to restore
    ASSERT_TRUE(link.HpGuard().Running()) << name;

    if (!c.windowThere) windows.RemoveWindow(game);
    if (c.identity == kOther) processes.ReuseProcessId(kGame);
    if (c.identity == kUnknown) processes.FailCreationTimes(1);
    Cycle();
    if (!c.keeps) {
      ExpectNotLoaded();
      EXPECT_FALSE(link.HpGuard().Running()) << name;
    } else {
      ExpectLoaded();
      EXPECT_EQ(attachment.Current().generation, before.generation) << name;
      for (auto box : FeatureCheckBoxes()) EXPECT_TRUE(form.Checked(box)) << name;
      EXPECT_EQ(form.ItemCount(L"列表框1"), 1) << name;
      EXPECT_TRUE(link.HpGuard().Running()) << name;
      const int32_t shown = c.identity == kUnknown ? -1 : 80;
      EXPECT_EQ(link.Monitor().Status()[kStatusHp], shown) << name;
      Cycle();
      EXPECT_EQ(link.Monitor().Status()[kStatusHp], 80) << name;
      EXPECT_EQ(form.Text(L"标签_HP"), c.identity == kUnknown ? L"-1/-1" : L"80/120") << name;
      Cycle();
      EXPECT_EQ(form.Text(L"标签_HP"), L"80/120") << name;
    }

    form.SetChecked(L"选择框_HP保护", true);
    form.Click(L"选择框_HP保护");  // the guard off again
    for (auto box : FeatureCheckBoxes()) form.SetChecked(box, false);
    if (c.windowThere) windows.RemoveWindow(game);
    processes.FailCreationTimes(0);
    processes.RemoveProcess(kGame);
    Cycle();
    processes.AddProcess(kGame);
  }
}

// Loaded means attached. A game window whose owner cannot be told apart
// from a later process of its id (no creation time, or the trainer itself)
// is no game: the cycle is not loaded, so a later game is never taken
// without a not-loaded cycle between them.
TEST_F(MonitorTest, AWindowWhoseOwnerCannotBeIdentifiedIsNoGame) {
  constexpr int32_t kUnknown = 3130;  // the process port cannot tell it
  for (int32_t owner : {kUnknown, FakeProcessPort::kOwnPid}) {
    if (owner == FakeProcessPort::kOwnPid) processes.AddProcess(owner);
    const WindowHandle window = windows.AddWindow(owner, L"ThunderRT6FormDC", L"麒麟传说");
    FillControls();
    Cycle();
    ExpectNotLoaded();
    EXPECT_EQ(attachment.Current().pid, -1) << owner;
    EXPECT_TRUE(processes.Transfers().empty()) << owner;
    windows.RemoveWindow(window);
  }
  ShowGame();
  Cycle();
  ExpectLoaded();
}

// The game quits while its identity is asked, and a new process gets its
// id: the identity read is the newcomer's, and the window is gone. It is
// never attached.
TEST_F(MonitorTest, AProcessGivenTheIdWhileItIsAskedIsNeverAttached) {
  const WindowHandle game = ShowGame();
  FillControls();
  processes.BeforeNextCreationTime([&] {
    windows.RemoveWindow(game);
    processes.ReuseProcessId(kGame);
  });
  Cycle();
  ExpectNotLoaded();
  EXPECT_EQ(attachment.Current().pid, -1);
  EXPECT_EQ(attachment.Current().generation, 0u);
  EXPECT_TRUE(processes.Transfers().empty());
}

TEST_F(MonitorTest, ThreadRunsCyclesUntilStopped) {
  ShowGame();
  link.Start();
  // The board counts cycles; wait for a few, each with a deadline.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WaitForReadingAfter(link.Board().Latest().sequence));
  link.Monitor().Stop();
  form.DrainPosted();
  ExpectLoaded();
  const uint64_t stopped = link.Board().Latest().sequence;
  link.Monitor().RunCycle();  // the thread is gone: only this cycle counts
  EXPECT_EQ(link.Board().Latest().sequence, stopped + 1);
}

}  // namespace
}  // namespace ravelin
