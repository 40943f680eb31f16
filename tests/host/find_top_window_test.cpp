#include "gamelink/find_top_window.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/fake_window_port.h"

namespace ravelin {
namespace {

using testing::FakeWindowPort;

class FindTopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handles = {windows.AddWindow(100, L"Notepad", L"无标题 - 记事本"),
               windows.AddWindow(200, L"ThunderRT6FormDC", L"LP仿传奇", false),
               windows.AddWindow(300, L"ThunderRT6FormDC", L"麒麟传说"),
               windows.AddWindow(400, L"ThunderRT6FormDC", L"天王封魔"),
               windows.AddWindow(500, L"thunderrt6formdc", L"x")};
    windows.AddProcess(100, L"notepad.exe");
    windows.AddProcess(200, L"lp.exe");
    windows.AddProcess(300, L"Game.EXE");
    windows.AddProcess(400, L"游戏.exe");
    windows.AddProcess(500, L"GAME.exe");
  }
  FakeWindowPort windows;
  // In enumeration order: a notepad, a hidden game window, two game windows,
  // and one whose class differs only in case.
  enum { kNotepad, kHidden, kFirst, kSecond, kLower };
  std::array<WindowHandle, 5> handles{};
};

TEST_F(FindTopWindowTest, CriteriaFirstMatchInEnumerationOrder) {
  const struct {
    std::wstring_view process, className, title;
    int expected;  // index into handles, or -1 for no window
  } cases[] = {
      // Class: byte for byte, hidden windows skipped, the first one wins.
      {L"", L"ThunderRT6FormDC", L"", kFirst},
      {L"", L"thunderrt6formdc", L"", kLower},
      {L"", L"ThunderRT6Form", L"", -1},
      // Process: A-Z folded on both sides, other characters as they are.
      {L"game.exe", L"", L"", kFirst},
      {L"GAME.EXE", L"", L"", kFirst},
      {L"游戏.EXE", L"", L"", kSecond},
      {L"lp.exe", L"", L"", -1},  // its only window is hidden
      {L"game", L"", L"", -1},
      // Title: inside the title wrapped in single quotes.
      {L"", L"", L"传说", kFirst},
      {L"", L"", L"'麒麟传说'", kFirst},
      {L"", L"", L"'麒麟'", -1},
      {L"", L"", L"'天王", kSecond},
      {L"", L"", L"封魔'", kSecond},
      {L"", L"", L"LP", -1},
      // Every criterion given must hold.
      {L"game.exe", L"", L"x", kLower},
      {L"notepad.exe", L"ThunderRT6FormDC", L"", -1},
      {L"游戏.exe", L"ThunderRT6FormDC", L"'天王封魔'", kSecond},
  };
  for (const auto& c : cases) {
    const WindowHandle expected = c.expected < 0 ? kNoWindow : handles[c.expected];
    EXPECT_EQ(FindTopWindow(windows, c.process, c.className, c.title), expected)
        << "case " << (&c - cases);
  }
}

TEST_F(FindTopWindowTest, NoCriteriaSearchesNothing) {
  EXPECT_EQ(FindTopWindow(windows, L"", L"", L""), 0);
  EXPECT_EQ(windows.EnumerationCount(), 0);
  EXPECT_EQ(windows.SnapshotCount(), 0);
}

TEST_F(FindTopWindowTest, ClassSearchWalksOnlyThatClass) {
  // Neither snapshot nor enumeration of every window: the lookup by class.
  EXPECT_EQ(FindTopWindow(windows, L"", kGameWindowClass, L""), handles[kFirst]);
  EXPECT_EQ(FindTopWindow(windows, L"", kGameWindowClass, L"天王"), handles[kSecond]);
  EXPECT_EQ(FindProcessWindow(windows, kGameWindowClass, 400), handles[kSecond]);
  EXPECT_EQ(windows.EnumerationCount(), 0);
  EXPECT_EQ(windows.SnapshotCount(), 0);
  // A title alone enumerates; a process criterion still takes the snapshot.
  FindTopWindow(windows, L"", L"", L"传说");
  EXPECT_EQ(windows.SnapshotCount(), 0);
  FindTopWindow(windows, L"game.exe", kGameWindowClass, L"");
  EXPECT_EQ(windows.SnapshotCount(), 1);
  EXPECT_EQ(windows.EnumerationCount(), 2);
}

TEST_F(FindTopWindowTest, ProcessWindowIsTheFirstVisibleOneOfItsClass) {
  const WindowHandle hiddenOwn = windows.AddWindow(400, L"ThunderRT6FormDC", L"", false);
  const WindowHandle laterOwn = windows.AddWindow(400, L"ThunderRT6FormDC");
  windows.AddWindow(600, L"thunderrt6formdc");
  EXPECT_EQ(FindProcessWindow(windows, kGameWindowClass, 400), handles[kSecond]);
  windows.RemoveWindow(handles[kSecond]);
  EXPECT_EQ(FindProcessWindow(windows, kGameWindowClass, 400), laterOwn);
  windows.SetVisible(hiddenOwn, true);
  EXPECT_EQ(FindProcessWindow(windows, kGameWindowClass, 400), hiddenOwn);
  EXPECT_EQ(FindProcessWindow(windows, kGameWindowClass, 200), kNoWindow);  // hidden only
  EXPECT_EQ(FindProcessWindow(windows, kGameWindowClass, 500), kNoWindow);  // class differs in case
  EXPECT_EQ(FindProcessWindow(windows, kGameWindowClass, 600), kNoWindow);
}

TEST_F(FindTopWindowTest, WindowThatVanishesDuringTheWalkDoesNotHideTheGame) {
  // The hidden game window goes while the walk stands on it, which ends the
  // system's walk; the visible one behind it is still found.
  windows.RemoveOnceFound(handles[kHidden]);
  EXPECT_EQ(FindTopWindow(windows, L"", kGameWindowClass, L""), handles[kFirst]);
  const WindowHandle brief = windows.AddWindow(400, L"ThunderRT6FormDC", L"", false);
  windows.RemoveWindow(handles[kFirst]);
  windows.RemoveWindow(handles[kSecond]);
  windows.RemoveOnceFound(brief);
  const WindowHandle game = windows.AddWindow(400, L"ThunderRT6FormDC");
  EXPECT_EQ(FindProcessWindow(windows, kGameWindowClass, 400), game);
}

// Each lookup of the walk sees the order of its own moment; a window that
// moves to the front mid-walk lands behind the walk's place.
TEST(FindTopWindowMovingTest, AWindowMovedToTheFrontMidWalkIsStillFound) {
  const struct {
    bool hiddenFirst;  // what comes before the game: hidden, or another process's
    bool byProcess;    // FindProcessWindow, else FindTopWindow by class
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    FakeWindowPort windows;
    windows.AddWindow(100, L"ThunderRT6FormDC", L"", !c.hiddenFirst);
    const WindowHandle game = windows.AddWindow(300, L"ThunderRT6FormDC", L"麒麟传说");
    windows.MoveToFrontAtLookup(game, 2);
    const WindowHandle found = c.byProcess ? FindProcessWindow(windows, kGameWindowClass, 300)
                                           : FindTopWindow(windows, L"", kGameWindowClass, L"");
    EXPECT_EQ(found, game) << "case " << (&c - cases);
  }
}

TEST(FindTopWindowEmptyTest, NoWindowsGiveMinusOne) {
  FakeWindowPort windows;
  EXPECT_EQ(FindTopWindow(windows, L"", kGameWindowClass, L""), kNoWindow);
}

TEST(SetWindowAlphaTest, StyleAndFlags) {
  const struct {
    uint8_t alpha;
    uint32_t colourKey;
    bool keepStyle;
    uint32_t expectedStyle;
    uint32_t expectedFlags;
  } cases[] = {
      {200, 0, false, 0x80000, 2},                // the monitor's call: bare layered bit, alpha
      {200, 0, true, 0x100 | 0x20 | 0x80000, 2},  // kept style plus transparent and layered
      {0, 0xFF00FF, false, 0x80000, 1},           // colour key alone
      {10, 0xFF00FF, false, 0x80000, 3},          // both
      {0, 0, false, 0x80000, 2},
  };
  for (const auto& c : cases) {
    FakeWindowPort windows;
    const WindowHandle window = windows.AddWindow(1, L"Main");
    windows.SetExStyleDirectly(window, 0x100);
    SetWindowAlpha(windows, window, c.alpha, c.colourKey, c.keepStyle);
    const auto o = windows.OpacityOf(window);
    EXPECT_EQ(o.exStyle, c.expectedStyle) << int(c.alpha) << " " << c.colourKey;
    EXPECT_EQ(o.flags, c.expectedFlags) << int(c.alpha) << " " << c.colourKey;
    EXPECT_EQ(o.alpha, c.alpha);
    EXPECT_EQ(o.colourKey, c.colourKey);
  }
}

TEST(SliderAlphaTest, FifteenStepsFromOpaque) {
  EXPECT_EQ(SliderAlpha(1), 255);
  EXPECT_EQ(SliderAlpha(9), 135);
  EXPECT_EQ(SliderAlpha(17), 15);
  for (int k = 1; k <= 17; ++k) EXPECT_EQ(SliderAlpha(k), 255 - 15 * (k - 1));
  EXPECT_EQ(SliderAlpha(0), std::nullopt);
  EXPECT_EQ(SliderAlpha(18), std::nullopt);
}

}  // namespace
}  // namespace ravelin
