// The switch keys end to end: real key presses go through the X server
// (xdotool) while the stand-in game has the focus; Wine hands them to the
// trainer, which works the game's memory as its boxes would and never takes
// the focus.
#include <gtest/gtest.h>

#include <string>

#include "app/switch_keys.h"
#include "cheats/code_patches.h"
#include "tests/windows/driver.h"
#include "tests/windows/game_code.h"

namespace ravelin::e2e {
namespace {

namespace sg = ravelin::standin;
using Bytes = std::vector<uint8_t>;

// Runs xdotool with the given arguments (e.g. "key ctrl+alt+4"): it sends
// keys to the focused X window, as a keyboard would. It is a Linux program,
// started through Wine; waits until it has finished.
bool XDoTool(const std::wstring& arguments) {
  static int runs = 0;
  const std::wstring name =
      L"ravelin-keys-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs);
  const std::wstring done = L"Z:\\tmp\\" + name;
  DeleteFileW(done.c_str());
  std::wstring command = L"/bin/sh -c \"xdotool " + arguments + L" && : > /tmp/" + name + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    ADD_FAILURE() << "cannot start /bin/sh, error " << GetLastError();
    return false;
  }
  // A Linux child gives no handle to wait on; the file it leaves says it is done.
  if (info.hThread) CloseHandle(info.hThread);
  if (info.hProcess) CloseHandle(info.hProcess);
  const bool finished = WaitUntil(
      [&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, kDeadline);
  DeleteFileW(done.c_str());
  EXPECT_TRUE(finished) << "xdotool " << std::string(arguments.begin(), arguments.end())
                        << " did not finish (is it installed?)";
  return finished;
}

bool KeyDown(int virtualKey) {
  return GetAsyncKeyState(virtualKey) & 0x8000;
}

std::wstring KeysOf(const SwitchKey& key) {
  return std::wstring(L"ctrl+alt+") + key.digit;
}

const SwitchKey& KeyOf(std::wstring_view box) {
  for (const SwitchKey& key : SwitchKeys()) {
    if (key.box == box || key.otherSetBox == box) return key;
  }
  throw std::out_of_range("no key");
}

class SwitchKeysE2eTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The trainer first, as a player starts it beside the game: the game's
    // window, shown last, takes the focus after the trainer's has.
    ASSERT_TRUE(trainer_.Start(folder_));
    ASSERT_TRUE(game_.Start(L"--paused --set=" + std::to_wstring(GetParam()), folder_));
    // A key pressed before the trainer has attached the game meets disabled
    // boxes, and is refused.
    ASSERT_TRUE(WaitUntil([&] { return trainer_.ShowsGameLoaded(); }));
    ASSERT_NO_FATAL_FAILURE(FocusGame());
    // Keys reach the game's Wine process once Shift held there shows as held.
    ASSERT_TRUE(XDoTool(L"keydown shift"));
    ASSERT_TRUE(WaitUntil([] { return KeyDown(VK_SHIFT); }));
    ASSERT_TRUE(XDoTool(L"keyup shift"));
    ASSERT_TRUE(WaitUntil([] { return !KeyDown(VK_SHIFT); }));
    start_ = GameCode::Of(game_);
  }
  void TearDown() override {
    EXPECT_FALSE(trainer_.FindMessageBox()) << "a key opened a message box";
    EXPECT_TRUE(game_.process().Running()) << "exit code " << game_.process().ExitCode();
  }

  // The player is in the game: its window has the focus, and so its X
  // window (Wine moves the X focus later, on its own; a key sent before that
  // would go to whatever X window had it).
  void FocusGame() {
    SetForegroundWindow(game_.Window());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == game_.Window(); }));
    ASSERT_TRUE(XDoTool(L"search --sync --name Stand-in windowfocus --sync"));
    ASSERT_EQ(GetForegroundWindow(), game_.Window());
  }

  // Presses a key and waits until the game and the box show what it did;
  // false when they do not.
  bool Press(const SwitchKey& key, const std::function<bool()>& done) {
    if (!XDoTool(L"key " + KeysOf(key))) return false;
    const bool took = WaitUntil(done);
    EXPECT_TRUE(took) << "Ctrl+Alt+" << static_cast<char>(key.digit);
    HWND focused = GetForegroundWindow();
    wchar_t focusedClass[64] = L"";
    GetClassNameW(focused, focusedClass, 64);
    EXPECT_EQ(focused, game_.Window())
        << "the focus moved to a window of class "
        << std::string(focusedClass, focusedClass + wcslen(focusedClass));
    return took;
  }

  Bytes SiteNow(const PatchSwitch& s) const { return e2e::SiteNow(game_, s); }
  const PatchSwitch& RunningSet(const SwitchKey& key) const {
    for (const PatchSwitch& s : PatchSwitches()) {
      if (static_cast<int>(s.set) == GetParam() && (s.box == key.box || s.box == key.otherSetBox))
        return s;
    }
    throw std::out_of_range("no switch");
  }
  int32_t Invisible() const { return game_.Read32(sg::kInvisibility) & 0xFFFF; }
  void ExpectGameAsAtStart() const { start_.ExpectIn(game_); }

  ScratchFolder folder_;
  StandinGame game_;
  Trainer trainer_;
  GameCode start_;  // the game's code as the test found it
};

TEST_P(SwitchKeysE2eTest, InvisibilityAndExperienceKeysWorkTheFocusedGame) {
  const SwitchKey& invisible = KeyOf(L"选择框_隐身模式");
  const SwitchKey& experience = KeyOf(L"选择框_经验倍数1");
  const PatchSwitch& fitting = RunningSet(experience);
  const std::wstring_view other =
      fitting.box == experience.box ? experience.otherSetBox : experience.box;

  ASSERT_TRUE(
      Press(invisible, [&] { return Invisible() == 1 && trainer_.Checked(invisible.box); }));
  ASSERT_TRUE(Press(experience, [&] { return trainer_.Checked(fitting.box); }));
  EXPECT_EQ(SiteNow(fitting)[0], 0xE9);
  EXPECT_FALSE(trainer_.Checked(other));
  const int32_t before = game_.Read32(sg::kExperience);
  EXPECT_EQ(game_.GainExperience(37), before + 100);  // the piece runs

  ASSERT_TRUE(
      Press(invisible, [&] { return Invisible() == 0 && !trainer_.Checked(invisible.box); }));
  ASSERT_TRUE(Press(experience, [&] { return !trainer_.Checked(fitting.box); }));
  EXPECT_FALSE(trainer_.Checked(other));
  ExpectGameAsAtStart();
  EXPECT_EQ(game_.GainExperience(5), before + 105);  // the game's own store again
}

// Every key switches its feature on, and then off again, with the game
// focused. A key pressed again before the trainer has seen it let go counts
// as held, so another key (a guard's) goes in between.
TEST_P(SwitchKeysE2eTest, EveryKeySwitchesOnAndOff) {
  const auto keys = SwitchKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const SwitchKey& key = keys[i];
    const SwitchKey& between = keys[i == 0 ? 1 : 0];
    const std::wstring_view box = key.otherSetBox.empty() ? key.box : RunningSet(key).box;
    ASSERT_TRUE(Press(key, [&] { return trainer_.Checked(box); }));
    ASSERT_TRUE(Press(between, [&] { return trainer_.Checked(between.box); }));
    ASSERT_TRUE(Press(key, [&] { return !trainer_.Checked(box); }));
    ASSERT_TRUE(Press(between, [&] { return !trainer_.Checked(between.box); }));
  }
  for (const SwitchKey& key : SwitchKeys()) {
    EXPECT_FALSE(trainer_.Checked(key.box));
    if (!key.otherSetBox.empty()) {
      EXPECT_FALSE(trainer_.Checked(key.otherSetBox));
    }
  }
  ExpectGameAsAtStart();
  EXPECT_EQ(Invisible(), 0);
  EXPECT_EQ(game_.ReadBytes(sg::kWarriorSkill, 1), Bytes{0});
  EXPECT_EQ(game_.ReadBytes(sg::kWarriorSkillCut, 2), (Bytes{0, 0}));
}

// The player clicks the kill-all box, the edition question opens, the player
// clicks into the game and presses its key, then answers No. The box's
// message loop delivers the key while the question waits; it must change
// nothing, or the patch would run behind an unchecked box.
TEST_P(SwitchKeysE2eTest, AKeyPressedWhileAQuestionIsOpenDoesNothing) {
  const SwitchKey& key = KeyOf(L"选择框_全屏清怪");
  const PatchSwitch& s = RunningSet(key);
  trainer_.Click(s.box);
  const auto question = trainer_.WaitForMessageBox();
  ASSERT_TRUE(question);
  ASSERT_EQ(question->text, s.prompt);
  ASSERT_NO_FATAL_FAILURE(FocusGame());

  // Once the key shows as down here, Wine has queued the trainer's
  // WM_HOTKEY; the answer, posted after it, reaches the box's loop after it.
  ASSERT_TRUE(XDoTool(L"keydown " + KeysOf(key)));
  ASSERT_TRUE(WaitUntil([&] { return KeyDown(key.digit); }));
  ASSERT_TRUE(XDoTool(L"keyup " + KeysOf(key)));
  ASSERT_TRUE(WaitUntil([&] { return !KeyDown(key.digit) && !KeyDown(VK_MENU); }));
  ASSERT_TRUE(trainer_.AnswerMessageBox(*question, IDNO));

  EXPECT_FALSE(trainer_.Checked(s.box));  // a read waits for the handler to end
  EXPECT_EQ(SiteNow(s), Bytes(s.gameBytes.begin(), s.gameBytes.begin() + s.siteSize));
  ExpectGameAsAtStart();
  for (const SwitchKey& other : SwitchKeys()) {
    EXPECT_FALSE(trainer_.Checked(other.box));
    if (!other.otherSetBox.empty()) {
      EXPECT_FALSE(trainer_.Checked(other.otherSetBox));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EditionSets, SwitchKeysE2eTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "Set" + std::to_string(info.param); });

}  // namespace
}  // namespace ravelin::e2e
