// The switch keys on real windows: registration on the window's thread, a
// key another program holds, release at exit, the boxes' tooltips, and a
// held key that acts once.
#include "app/win32_switch_keys.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "cheats/flag_switches.h"
#include "tests/support/fake_code_writer_port.h"
#include "tests/support/fake_process_port.h"
#include "tests/support/scripted_prompt.h"
#include "tests/windows/deadline.h"

namespace ravelin {
namespace {

constexpr int32_t kGame = 77;
constexpr UINT kKeyModifiers = MOD_CONTROL | MOD_ALT;

class RecordedSounds : public FeedbackSounds {
 public:
  void Play(SwitchOutcome outcome) override { played.push_back(outcome); }
  std::vector<SwitchOutcome> played;
};

// Runs the thread's messages until done holds or the deadline passes.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + ravelin::e2e::Scaled(deadline);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

size_t KeyIndex(wchar_t digit) {
  for (size_t i = 0; i < SwitchKeys().size(); ++i) {
    if (SwitchKeys()[i].digit == digit) return i;
  }
  return SwitchKeys().size();
}

class SwitchKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port.AddProcess(kGame);
    testing::AttachTo(attached, port, kGame);
    view = std::make_unique<Win32FormView>(GetModuleHandleW(nullptr), nullptr, false);
    ASSERT_NE(view->Window(), nullptr);
    BindFlagSwitches(*view, game);
  }
  void TearDown() override {
    keys.reset();
    view.reset();
    PumpUntil([] { return true; });
  }

  std::wstring TooltipText(std::wstring_view box) const {
    wchar_t text[128] = L"";
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = view->Window();
    tool.uId = reinterpret_cast<UINT_PTR>(view->Control(box));
    tool.lpszText = text;
    SendMessageW(keys->Tooltip(), TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return text;
  }

  testing::FakeProcessPort port;
  GameAttachment attached;
  GameAccess game{port, attached};
  testing::FakeCodeWriterPort writer{port};
  RecordedSounds sounds;
  testing::ScriptedPrompt prompt;
  std::unique_ptr<Win32FormView> view;
  std::unique_ptr<KeyDispatcher> dispatcher;
  std::unique_ptr<Win32SwitchKeys> keys;

  void StartKeys() {
    dispatcher = std::make_unique<KeyDispatcher>(*view, game, writer, sounds, prompt);
    keys = std::make_unique<Win32SwitchKeys>(*view, *dispatcher);
  }
};

TEST_F(SwitchKeysTest, AKeyHeldElsewhereIsSkippedAndItsTooltipSaysSo) {
  // Another owner takes Ctrl+Alt+4 (invisibility) first.
  ASSERT_TRUE(RegisterHotKey(nullptr, 0x7001, kKeyModifiers, '4'));
  StartKeys();
  for (size_t i = 0; i < SwitchKeys().size(); ++i) {
    EXPECT_EQ(keys->Registered(i), SwitchKeys()[i].digit != L'4') << i;
  }
  // One tool per box of a key.
  LRESULT boxes = 0;
  for (const SwitchKey& key : SwitchKeys()) boxes += key.otherSetBox.empty() ? 1 : 2;
  EXPECT_EQ(SendMessageW(keys->Tooltip(), TTM_GETTOOLCOUNT, 0, 0), boxes);
  EXPECT_EQ(TooltipText(L"选择框_HP保护"), L"快捷键：Ctrl+Alt+1");
  EXPECT_EQ(TooltipText(L"选择框_全屏清怪2"), L"快捷键：Ctrl+Alt+7");
  EXPECT_EQ(TooltipText(L"选择框_金钱倍数1"), L"快捷键：Ctrl+Alt+9");
  EXPECT_EQ(TooltipText(L"选择框_隐身模式"), L"快捷键 Ctrl+Alt+4 已被其他程序占用");
  EXPECT_TRUE(UnregisterHotKey(nullptr, 0x7001));
}

TEST_F(SwitchKeysTest, KeysAreReleasedWithTheKeysAndWithTheWindow) {
  StartKeys();
  EXPECT_FALSE(RegisterHotKey(nullptr, 0x7002, kKeyModifiers, '1'));
  keys.reset();
  ASSERT_TRUE(RegisterHotKey(nullptr, 0x7002, kKeyModifiers, '1'));
  UnregisterHotKey(nullptr, 0x7002);

  StartKeys();
  EXPECT_FALSE(RegisterHotKey(nullptr, 0x7003, kKeyModifiers, '9'));
  DestroyWindow(view->Window());
  ASSERT_TRUE(RegisterHotKey(nullptr, 0x7003, kKeyModifiers, '9'));
  UnregisterHotKey(nullptr, 0x7003);
}

// The repeats of a held key act once; after it is let go (the key is up in
// this test's desktop), the next press acts again.
TEST_F(SwitchKeysTest, AHeldKeyActsOnceUntilLetGo) {
  StartKeys();
  const WPARAM id = KeyIndex(L'4') + 1;
  const LPARAM lParam = MAKELPARAM(kKeyModifiers, '4');
  SendMessageW(view->Window(), WM_HOTKEY, id, lParam);
  SendMessageW(view->Window(), WM_HOTKEY, id, lParam);
  SendMessageW(view->Window(), WM_HOTKEY, id, lParam);
  EXPECT_EQ(sounds.played, std::vector<SwitchOutcome>{SwitchOutcome::kOn});
  EXPECT_TRUE(view->Checked(L"选择框_隐身模式"));
  EXPECT_EQ(port.PeekInt32(kGame, 0x57A12C) & 0xFFFF, 1);

  // The release check runs on a timer of the window's thread.
  ASSERT_TRUE(PumpUntil([&] {
    SendMessageW(view->Window(), WM_HOTKEY, id, lParam);
    return sounds.played.size() == 2;
  }));
  EXPECT_EQ(sounds.played.back(), SwitchOutcome::kOff);
  EXPECT_FALSE(view->Checked(L"选择框_隐身模式"));
  EXPECT_EQ(port.PeekInt32(kGame, 0x57A12C) & 0xFFFF, 0);
}

}  // namespace
}  // namespace ravelin
