#include "gamelink/denied_write_notice.h"

#include <gtest/gtest.h>

#include <thread>

#include "editor/character_editor.h"
#include "gamelink/game_access.h"
#include "tests/support/fake_process_port.h"
#include "tests/support/scripted_prompt.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::FakeProcessPort;
using testing::ScriptedPrompt;

// The character editor writes each typed value at once; a game running with
// more rights than the trainer refuses every open.
class DeniedWriteNoticeTest : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 77;
  void SetUp() override {
    port.AddProcess(kGame);
    testing::AttachTo(attached, port, kGame);
    BindCharacterEditor(form, game);
  }
  void Type(std::wstring_view text) {
    form.SetText(L"编辑框_等级", text);
    form.DrainPosted();  // what the window's thread runs next
  }

  FakeProcessPort port;
  HeadlessForm form;
  ScriptedPrompt prompt;
  DeniedWriteNotice notice{port, form, prompt};
  GameAttachment attached;
  GameAccess game{notice, attached};
};

TEST_F(DeniedWriteNoticeTest, TellsOncePerGameWhenItsProcessRefusesTheWrite) {
  port.Deny(kGame);
  Type(L"1000");
  Type(L"1001");
  Type(L"1002");
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(prompt.Boxes()[0].caption, kInfoCaption);
  EXPECT_EQ(prompt.Boxes()[0].text, kDeniedWriteText);
  EXPECT_EQ(prompt.Boxes()[0].buttons, PromptButtons::kOk);
  EXPECT_EQ(port.OpenCount(), 0u);  // every refused open still closed
  for (const auto& write : port.Writes()) EXPECT_FALSE(write.ok);

  // Started again the same way, the game is another process: told again.
  port.RemoveProcess(kGame);
  port.AddProcess(kGame + 1);
  port.Deny(kGame + 1);
  testing::AttachTo(attached, port, kGame + 1);
  Type(L"1003");
  Type(L"1004");
  EXPECT_EQ(prompt.Boxes().size(), 2u);
}

TEST_F(DeniedWriteNoticeTest, WritesThatGoThroughOrFailOtherwiseStaySilent) {
  Type(L"1000");  // allowed
  EXPECT_EQ(port.PeekInt32(kGame, 0x5722B8), 1000);
  port.RemoveProcess(kGame);  // the game quit: the open fails, but not for rights
  Type(L"1001");
  port.AddProcess(kGame);
  port.Deny(kGame);
  EXPECT_EQ(game.Begin().ReadInt32("005722B8"), -1);  // reads keep failing silently
  EXPECT_TRUE(prompt.Boxes().empty());
}

TEST_F(DeniedWriteNoticeTest, AWriteOnAnotherThreadIsToldOnTheWindowThread) {
  port.Deny(kGame);
  std::thread guard([&] { game.Begin().WriteInt32("00572258", 5); });
  guard.join();
  EXPECT_TRUE(prompt.Boxes().empty());  // nothing shown from the guard's thread
  form.DrainPosted();
  EXPECT_EQ(prompt.Boxes().size(), 1u);
}

}  // namespace
}  // namespace ravelin
