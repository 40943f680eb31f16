#include "cheats/code_patches.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "cheats/code_write.h"
#include "gamelink/denied_write_notice.h"
#include "tests/support/fake_code_writer_port.h"
#include "tests/support/fake_process_port.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/written.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::CodeWriterEvent;
using testing::FakeCodeWriterPort;
using testing::FakeProcessPort;
using testing::ScriptedPrompt;
using Bytes = std::vector<uint8_t>;

using testing::Written;

const PatchSwitch& Switch(std::wstring_view box) {
  for (const PatchSwitch& s : PatchSwitches()) {
    if (s.box == box) return s;
  }
  throw std::out_of_range("no switch");
}

Bytes SiteBytes(const PatchSwitch& s) {
  return Bytes(s.gameBytes.begin(), s.gameBytes.begin() + s.siteSize);
}

uint32_t AddressOf(const PatchWrite& step) {
  return ParseAddressText(step.address);
}

TEST(PatchTablesTest, JumpsEncodeTheirTargets) {
  const struct {
    std::wstring_view box;
    size_t step;
    uint32_t target;
  } jumps[] = {
      {L"选择框_全屏清怪", 0, 0x16E000},  {L"选择框_全屏清怪", 6, 0x51D248},
      {L"选择框_全屏清怪2", 0, 0x16E000}, {L"选择框_全屏清怪2", 6, 0x51D238},
      {L"选择框_经验倍数1", 0, 0x16E015}, {L"选择框_经验倍数1", 3, 0x51D321},
      {L"选择框_经验倍数2", 0, 0x16E014}, {L"选择框_经验倍数2", 3, 0x51D311},
      {L"选择框_金钱倍数1", 0, 0x16E024}, {L"选择框_金钱倍数1", 3, 0x53BEF4},
      {L"选择框_金钱倍数2", 0, 0x16E024}, {L"选择框_金钱倍数2", 3, 0x53BEE4},
  };
  for (const auto& jump : jumps) {
    const PatchWrite& step = Switch(jump.box).on[jump.step];
    const uint32_t displacement = jump.target - (AddressOf(step) + 5);
    const Bytes expected = {
        0xE9, static_cast<uint8_t>(displacement), static_cast<uint8_t>(displacement >> 8),
        static_cast<uint8_t>(displacement >> 16), static_cast<uint8_t>(displacement >> 24)};
    EXPECT_EQ(Bytes(step.bytes.begin(), step.bytes.begin() + step.size), expected)
        << std::string(step.address);
  }
}

// Every step lies in its switch's site or piece; the on-list leaves the
// site as the jump plus no-ops and fills the whole piece; the off-list
// brings back exactly the game's own bytes and zeroes exactly the piece.
TEST(PatchTablesTest, ListsCoverTheSiteAndThePieceExactly) {
  for (const PatchSwitch& s : PatchSwitches()) {
    SCOPED_TRACE(std::string(s.on[0].address));
    FakeProcessPort memory;
    memory.AddProcess(1);
    memory.Poke(1, s.site, SiteBytes(s));
    memory.Poke(1, kCodeAreaBegin, Bytes(kCodeAreaEnd - kCodeAreaBegin, 0xCC));
    for (const PatchWrite& step : s.on) {
      const uint32_t a = AddressOf(step);
      const bool inSite = a >= s.site && a + step.size <= s.site + s.siteSize;
      const bool inPiece = a >= s.piece && a + step.size <= s.piece + s.pieceSize;
      EXPECT_TRUE(inSite != inPiece);
      memory.Poke(1, a, Bytes(step.bytes.begin(), step.bytes.begin() + step.size));
    }
    const Bytes site = memory.Peek(1, s.site, s.siteSize);
    EXPECT_EQ(site[0], 0xE9);
    EXPECT_EQ(Bytes(site.begin() + 5, site.end()), Bytes(s.siteSize - 5, 0x90));
    const Bytes piece = memory.Peek(1, s.piece, s.pieceSize);
    EXPECT_EQ(std::count(piece.begin(), piece.end(), 0xCC), 0);
    // The amount the multipliers rewrite starts at 100, at piece + 6.
    if (s.pieceRunSize == 15) {
      EXPECT_EQ(memory.PeekInt32(1, s.piece + 6), 100);
    }
    for (const PatchWrite& step : s.off) {
      memory.Poke(1, AddressOf(step), Bytes(step.bytes.begin(), step.bytes.begin() + step.size));
    }
    EXPECT_EQ(memory.Peek(1, s.site, s.siteSize), SiteBytes(s));
    EXPECT_EQ(memory.Peek(1, s.piece, s.pieceSize), Bytes(s.pieceSize, 0));
  }
}

class CodePatchTest : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 77;

  void SetUp() override {
    port.AddProcess(kGame);
    testing::AttachTo(attached, port, kGame);
    BindCodePatches(form, game, prompt, writer);
  }

  // The game's own code at the three sites of one edition set.
  void InstallEdition(EditionSet set) {
    for (const PatchSwitch& s : PatchSwitches()) {
      if (s.set == set) port.Poke(kGame, s.site, SiteBytes(s));
    }
  }

  // A switch put in force behind the trainer's back, as another run left it.
  void ApplyDirectly(const PatchSwitch& s) {
    for (const PatchWrite& step : s.on) {
      port.Poke(kGame, AddressOf(step), Bytes(step.bytes.begin(), step.bytes.begin() + step.size));
    }
  }

  void SwitchOn(std::wstring_view box, PromptAnswer answer = PromptAnswer::kYes) {
    ASSERT_FALSE(form.Checked(box));
    prompt.Answer(answer);
    form.Click(box);
  }
  void SwitchOff(std::wstring_view box) {
    ASSERT_TRUE(form.Checked(box));
    form.Click(box);
  }

  std::vector<Written> Writes() const {
    std::vector<Written> writes;
    for (const auto& t : port.Writes()) writes.push_back({t.address, t.bytes});
    return writes;
  }
  void Forget() {
    port.ClearTransfers();
    writer.ClearEvents();
    prompt.Clear();
  }
  // Every write landed while the threads were held, and every hold ended.
  void ExpectWritesHeld() const {
    const auto events = writer.Events();
    EXPECT_EQ(writer.Count(CodeWriterEvent::kSuspend), writer.Count(CodeWriterEvent::kResume));
    EXPECT_FALSE(writer.Held());
    const auto log = port.Transfers();
    for (size_t i = 0; i < log.size(); ++i) {
      if (log[i].kind != testing::Transfer::kWrite) continue;
      bool held = false;
      for (const auto& e : events) {
        if (e.transfersBefore > i) break;
        if (e.kind == CodeWriterEvent::kSuspend) held = true;
        if (e.kind == CodeWriterEvent::kResume) held = false;
      }
      EXPECT_TRUE(held) << "write " << i << " at " << std::hex << log[i].address;
    }
    // The instruction cache is flushed before the threads run on.
    bool held = false;
    for (const auto& e : events) {
      if (e.kind == CodeWriterEvent::kSuspend) held = true;
      if (e.kind == CodeWriterEvent::kResume) held = false;
      if (e.kind == CodeWriterEvent::kFlush) {
        EXPECT_TRUE(held) << std::hex << e.address;
      }
    }
    EXPECT_EQ(port.OpenCount(), 0u);
  }

  FakeProcessPort port;
  GameAttachment attached;
  GameAccess game{port, attached};
  HeadlessForm form;
  ScriptedPrompt prompt;
  FakeCodeWriterPort writer{port};
};

TEST_F(CodePatchTest, KillAllWritesThePieceBeforeTheSiteAndRestoresTheSiteFirst) {
  InstallEdition(EditionSet::kSet1);
  SwitchOn(L"选择框_全屏清怪");
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(prompt.Boxes()[0].caption, L"信息：");
  EXPECT_EQ(prompt.Boxes()[0].text,
            L"请确认LP仿传奇单机版是否为麒麟传说:3.0.52.0或天王封魔5.0.00，如果不是，请选择否！！");
  EXPECT_EQ(prompt.Boxes()[0].buttons, PromptButtons::kYesNo);
  // Each contiguous run of the list is one transfer.
  EXPECT_EQ(Writes(),
            (std::vector<Written>{
                {0x16E000, {0xC7, 0x44, 0x88, 0xBC, 0x00, 0x00, 0x00, 0x00, 0x39, 0x54, 0x88,
                            0xBC, 0x8D, 0x4D, 0x80, 0xE9, 0x34, 0xF2, 0x3A, 0x00, 0x90}},
                {0x51D241, {0xE9, 0xBA, 0x0D, 0xC5, 0xFF, 0x90, 0x90}},
            }));
  EXPECT_TRUE(form.Checked(L"选择框_全屏清怪"));
  ExpectWritesHeld();
  EXPECT_EQ(writer.Count(CodeWriterEvent::kFlush), 2u);

  Forget();
  SwitchOff(L"选择框_全屏清怪");
  EXPECT_TRUE(prompt.Boxes().empty());
  EXPECT_EQ(Writes(), (std::vector<Written>{
                          {0x51D241, {0x39, 0x54, 0x88, 0xBC, 0x8D, 0x4D, 0x80}},
                          {0x16E000, Bytes(21)},
                      }));
  ExpectWritesHeld();
  EXPECT_FALSE(form.Checked(L"选择框_全屏清怪"));
}

TEST_F(CodePatchTest, SetTwoExperienceInOrder) {
  InstallEdition(EditionSet::kSet2);
  SwitchOn(L"选择框_经验倍数2");
  EXPECT_EQ(prompt.Boxes()[0].text,
            L"请确认LP仿传奇单机版是否为麒麟传说：6.0.01或相同版本，如果不是，请选择否！！");
  EXPECT_EQ(Writes(), (std::vector<Written>{
                          {0x16E014,
                           {0x81, 0x05, 0xB4, 0x22, 0x57, 0x00, 0x64, 0x00, 0x00, 0x00, 0xE9, 0xEE,
                            0xF2, 0x3A, 0x00, 0x90}},
                          {0x51D30B, {0xE9, 0x04, 0x0D, 0xC5, 0xFF, 0x90}},
                      }));
  Forget();
  SwitchOff(L"选择框_经验倍数2");
  EXPECT_EQ(Writes(), (std::vector<Written>{
                          {0x51D30B, {0x89, 0x15, 0xB4, 0x22, 0x57, 0x00}},
                          {0x16E014, Bytes(16)},
                      }));
}

// Every switch on a game of its own edition: on, then off, leaves the
// game's own site and a zeroed piece; a second check after a Yes rewrites
// the piece and so resets the amount to 100.
TEST_F(CodePatchTest, EverySwitchRoundTripsOnItsEdition) {
  for (const PatchSwitch& s : PatchSwitches()) {
    SCOPED_TRACE(std::string(s.on[0].address));
    InstallEdition(s.set);
    SwitchOn(s.box);
    EXPECT_TRUE(form.Checked(s.box));
    EXPECT_EQ(port.Peek(kGame, s.site, 1)[0], 0xE9);
    ASSERT_EQ(prompt.Boxes().size(), 1u);
    EXPECT_EQ(prompt.Boxes()[0].text, s.prompt);
    ExpectWritesHeld();

    if (s.pieceRunSize == 15) {
      port.PokeInt32(kGame, s.piece + 6, 700);
      form.SetChecked(s.box, false);  // as the monitor unchecks, silently
      SwitchOn(s.box);
      EXPECT_EQ(port.PeekInt32(kGame, s.piece + 6), 100);
      EXPECT_TRUE(form.Checked(s.box));
    }

    SwitchOff(s.box);
    EXPECT_EQ(port.Peek(kGame, s.site, s.siteSize), SiteBytes(s));
    EXPECT_EQ(port.Peek(kGame, kCodeAreaBegin, kCodeAreaEnd - kCodeAreaBegin),
              Bytes(kCodeAreaEnd - kCodeAreaBegin, 0));
    ExpectWritesHeld();
    Forget();
  }
}

TEST_F(CodePatchTest, AnyAnswerButYesUnchecksAndWritesNothing) {
  InstallEdition(EditionSet::kSet1);
  for (PromptAnswer answer : {PromptAnswer::kNo, PromptAnswer::kOk}) {
    for (const PatchSwitch& s : PatchSwitches()) {
      SwitchOn(s.box, answer);
      EXPECT_FALSE(form.Checked(s.box));
    }
  }
  EXPECT_EQ(prompt.Boxes().size(), 12u);
  EXPECT_TRUE(port.Transfers().empty());
  EXPECT_TRUE(writer.Events().empty());
}

// A site that holds neither the game's own bytes of the switch's edition nor
// our jump: another edition or a changed game. Nothing is written.
TEST_F(CodePatchTest, RefusesASiteThatIsNotWhatItExpects) {
  InstallEdition(EditionSet::kSet2);
  port.Poke(kGame, 0x53BEEE, {0x89, 0x1D, 0xA8, 0x22, 0x57, 0x01});  // one byte off
  for (const PatchSwitch& s : PatchSwitches()) {
    if (s.set != EditionSet::kSet1) continue;
    Forget();
    SwitchOn(s.box);
    EXPECT_FALSE(form.Checked(s.box));
    ASSERT_EQ(prompt.Boxes().size(), 2u);  // the edition question first
    EXPECT_EQ(prompt.Boxes()[1].caption, L"信息：");
    EXPECT_EQ(prompt.Boxes()[1].text, kPatchNotFitText);
    EXPECT_EQ(prompt.Boxes()[1].buttons, PromptButtons::kOk);
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_TRUE(writer.Events().empty());
  }
}

// A game run as administrator refuses to be opened: the player hears that,
// not that the edition does not fit.
TEST_F(CodePatchTest, AGameThatRefusesToBeOpenedIsToldAsSuch) {
  InstallEdition(EditionSet::kSet1);
  port.Deny(kGame);
  SwitchOn(L"选择框_金钱倍数1");
  EXPECT_FALSE(form.Checked(L"选择框_金钱倍数1"));
  ASSERT_EQ(prompt.Boxes().size(), 2u);
  EXPECT_EQ(prompt.Boxes()[1].text, kDeniedWriteText);
  EXPECT_TRUE(port.Writes().empty());
  EXPECT_TRUE(writer.Events().empty());
}

// The game quit and its id went at once to a process that refuses Ravelin:
// that process is not the game, and the player is not told about rights.
TEST_F(CodePatchTest, AnIdReusedByAProcessThatRefusesIsNotToldAsTheGame) {
  InstallEdition(EditionSet::kSet1);
  ASSERT_TRUE(port.ReuseProcessId(kGame));
  port.Deny(kGame);
  SwitchOn(L"选择框_金钱倍数1");
  EXPECT_FALSE(form.Checked(L"选择框_金钱倍数1"));
  ASSERT_EQ(prompt.Boxes().size(), 2u);
  EXPECT_EQ(prompt.Boxes()[1].text, kPatchNotFitText);
  EXPECT_TRUE(port.Writes().empty());
  EXPECT_EQ(port.OpenCount(), 0u);
}

TEST_F(CodePatchTest, NoGameMeansNoWriteAndNoSuspendOfAnything) {
  InstallEdition(EditionSet::kSet1);
  for (int32_t none : {-1, 0, FakeProcessPort::kOwnPid}) {
    testing::AttachTo(attached, port, none);
    Forget();
    SwitchOn(L"选择框_金钱倍数1");
    EXPECT_FALSE(form.Checked(L"选择框_金钱倍数1"));
    EXPECT_EQ(prompt.Boxes().back().text, kPatchNotFitText);
    EXPECT_TRUE(port.Transfers().empty());
    form.SetChecked(L"选择框_金钱倍数1", true);
    form.Click(L"选择框_金钱倍数1");  // unchecking
    EXPECT_TRUE(port.Transfers().empty());
    EXPECT_TRUE(writer.Events().empty());
  }
}

// Unchecking writes the site back only over our own jump, and clears the
// piece only where it holds this switch's own bytes (or zeros): foreign
// bytes in the code area are left as they are.
TEST_F(CodePatchTest, SwitchingOffRestoresOnlyOurJumpAndClearsOnlyOurBytes) {
  InstallEdition(EditionSet::kSet1);
  const PatchSwitch& money = Switch(L"选择框_金钱倍数1");
  ApplyDirectly(money);
  port.PokeInt32(kGame, money.piece + 6, 25500);  // any amount is the piece's own
  port.Poke(kGame, 0x16E02F, {0x5A});             // a foreign byte inside the jump back
  const Bytes foreignSite = {0x8B, 0x45, 0xFC, 0x89, 0x1D, 0x00};
  port.Poke(kGame, money.site, foreignSite);
  form.SetChecked(money.box, true);
  form.Click(money.box);
  EXPECT_EQ(Writes(), (std::vector<Written>{{0x16E024, Bytes(11)}, {0x16E030, Bytes(4)}}));
  EXPECT_EQ(port.Peek(kGame, money.site, 6), foreignSite);
  EXPECT_EQ(port.Peek(kGame, 0x16E02F, 1), Bytes{0x5A});

  // Bytes that are neither zero nor this switch's own are refused on, like a
  // foreign site; the amount counts as own only behind our own instruction.
  InstallEdition(EditionSet::kSet1);
  for (const Bytes& piece :
       {Bytes{0x81, 0x05, 0xA8, 0x22, 0x57, 0x01, 0x64}, Bytes{0, 0, 0, 0, 0, 0, 0x64}}) {
    port.Poke(kGame, 0x16E024, Bytes(16));
    port.Poke(kGame, 0x16E024, piece);
    Forget();
    SwitchOn(money.box);
    EXPECT_FALSE(form.Checked(money.box));
    EXPECT_EQ(prompt.Boxes().back().text, kPatchNotFitText);
    EXPECT_TRUE(port.Writes().empty());
  }
}

// The last byte of the kill-all piece is a no-op that never runs and the
// first byte of the set-2 experience piece.
TEST_F(CodePatchTest, KillAllLeavesTheByteOfAnExperiencePieceInForce) {
  InstallEdition(EditionSet::kSet2);
  SwitchOn(L"选择框_经验倍数2");
  const Bytes experiencePiece = port.Peek(kGame, 0x16E014, 16);
  Forget();

  SwitchOn(L"选择框_全屏清怪2");
  EXPECT_TRUE(form.Checked(L"选择框_全屏清怪2"));
  for (const Written& w : Writes()) EXPECT_NE(w.address, 0x16E014u) << w;
  EXPECT_EQ(port.Peek(kGame, 0x16E014, 16), experiencePiece);
  EXPECT_EQ(port.Peek(kGame, 0x16E00F, 5), (Bytes{0xE9, 0x24, 0xF2, 0x3A, 0x00}));

  SwitchOff(L"选择框_全屏清怪2");
  EXPECT_EQ(port.Peek(kGame, 0x16E014, 16), experiencePiece);
  EXPECT_EQ(port.Peek(kGame, 0x16E000, 20), Bytes(20));
  EXPECT_EQ(port.Peek(kGame, 0x51D231, 7), SiteBytes(Switch(L"选择框_全屏清怪2")));

  // The other way round the no-op byte may be taken: it never runs.
  SwitchOff(L"选择框_经验倍数2");
  SwitchOn(L"选择框_全屏清怪2");
  SwitchOn(L"选择框_经验倍数2");
  EXPECT_TRUE(form.Checked(L"选择框_经验倍数2"));
  EXPECT_EQ(port.Peek(kGame, 0x16E014, 1)[0], 0x81);
  EXPECT_EQ(port.Peek(kGame, 0x16E00F, 5), (Bytes{0xE9, 0x24, 0xF2, 0x3A, 0x00}));
  SwitchOff(L"选择框_经验倍数2");
  EXPECT_EQ(port.Peek(kGame, 0x16E000, 1)[0], 0xC7);  // kill-all still whole
}

// Two switches of one kind share one piece. With both sites fitting (a
// game that has both), the second is refused while the first is in force,
// and unchecking one never clears a piece another site still jumps into.
TEST_F(CodePatchTest, APieceInForceForAnotherSwitchIsNeverOverwrittenOrCleared) {
  InstallEdition(EditionSet::kSet1);
  InstallEdition(EditionSet::kSet2);
  SwitchOn(L"选择框_金钱倍数2");
  const Bytes piece = port.Peek(kGame, 0x16E024, 16);
  Forget();
  SwitchOn(L"选择框_金钱倍数1");
  EXPECT_FALSE(form.Checked(L"选择框_金钱倍数1"));
  EXPECT_EQ(prompt.Boxes().back().text,
            std::wstring(kPatchConflictHead) + L"金钱倍数2" + std::wstring(kPatchConflictTail));
  EXPECT_TRUE(port.Writes().empty());

  SwitchOn(L"选择框_经验倍数1");
  Forget();
  SwitchOn(L"选择框_经验倍数2");  // overlaps the set-1 piece one byte apart
  EXPECT_FALSE(form.Checked(L"选择框_经验倍数2"));
  EXPECT_TRUE(port.Writes().empty());

  // Both money sites in force, as another trainer might leave them.
  ApplyDirectly(Switch(L"选择框_金钱倍数1"));
  ApplyDirectly(Switch(L"选择框_金钱倍数2"));
  form.SetChecked(L"选择框_金钱倍数1", true);
  Forget();
  SwitchOff(L"选择框_金钱倍数1");
  EXPECT_EQ(port.Peek(kGame, 0x53BEEE, 6), SiteBytes(Switch(L"选择框_金钱倍数1")));
  EXPECT_EQ(port.Peek(kGame, 0x16E024, 16), piece);
  EXPECT_EQ(Writes(), (std::vector<Written>{{0x53BEEE, {0x89, 0x1D, 0xA8, 0x22, 0x57, 0x00}}}));
}

TEST_F(CodePatchTest, WaitsForThreadsToLeaveTheBytesThenRefuses) {
  InstallEdition(EditionSet::kSet1);
  // Two tries find a thread inside the site, the third finds none.
  writer.QueueInstructionPointers({0x401000, 0x51D245});
  writer.QueueInstructionPointers({0x16E008});
  SwitchOn(L"选择框_全屏清怪");
  EXPECT_TRUE(form.Checked(L"选择框_全屏清怪"));
  EXPECT_EQ(writer.Count(CodeWriterEvent::kSuspend), 3u);
  EXPECT_EQ(writer.Count(CodeWriterEvent::kPause), 2u);
  EXPECT_EQ(port.Writes().size(), 2u);
  ExpectWritesHeld();

  // A thread that never leaves the piece keeps the switch on.
  Forget();
  for (int i = 0; i < kCodeWriteAttempts; ++i) writer.QueueInstructionPointers({0x16E013});
  SwitchOff(L"选择框_全屏清怪");
  EXPECT_TRUE(form.Checked(L"选择框_全屏清怪"));
  EXPECT_EQ(prompt.Boxes().back().text, kUnpatchBusyText);
  EXPECT_EQ(writer.Count(CodeWriterEvent::kSuspend), static_cast<size_t>(kCodeWriteAttempts));
  EXPECT_EQ(writer.Count(CodeWriterEvent::kResume), static_cast<size_t>(kCodeWriteAttempts));
  EXPECT_TRUE(port.Writes().empty());
  EXPECT_EQ(port.Peek(kGame, 0x51D241, 1)[0], 0xE9);

  // The byte right after the site is not being rewritten.
  Forget();
  writer.QueueInstructionPointers({0x51D248, 0x16E014 + 1});
  SwitchOff(L"选择框_全屏清怪");
  EXPECT_EQ(writer.Count(CodeWriterEvent::kSuspend), 1u);
  EXPECT_FALSE(form.Checked(L"选择框_全屏清怪"));

  Forget();
  for (int i = 0; i < kCodeWriteAttempts; ++i) writer.QueueInstructionPointers({0x53BEF0});
  SwitchOn(L"选择框_金钱倍数1");
  EXPECT_FALSE(form.Checked(L"选择框_金钱倍数1"));
  EXPECT_EQ(prompt.Boxes().back().text, kPatchBusyText);
  EXPECT_TRUE(port.Writes().empty());
}

TEST_F(CodePatchTest, ThreadsThatCannotBeHeldMeanNoWrite) {
  InstallEdition(EditionSet::kSet1);
  writer.FailSuspends(true);
  SwitchOn(L"选择框_经验倍数1");
  EXPECT_FALSE(form.Checked(L"选择框_经验倍数1"));
  EXPECT_EQ(prompt.Boxes().back().text, kPatchNoAccessText);
  EXPECT_TRUE(port.Writes().empty());
  EXPECT_FALSE(writer.Held());

  writer.FailSuspends(false);
  SwitchOn(L"选择框_经验倍数1");
  writer.FailSuspends(true);
  SwitchOff(L"选择框_经验倍数1");
  EXPECT_TRUE(form.Checked(L"选择框_经验倍数1"));
  EXPECT_EQ(prompt.Boxes().back().text, kUnpatchNoAccessText);
  EXPECT_FALSE(writer.Held());
}

// A game without the code area: its piece cannot even be looked at, so the
// switch is refused as not fitting and nothing is written.
TEST_F(CodePatchTest, AGameWithoutTheCodeAreaIsRefused) {
  FakeProcessPort bare;
  bare.AddProcess(kGame, 0x500000, 0x80000);
  GameAttachment bareAttached;
  testing::AttachTo(bareAttached, bare, kGame);
  GameAccess bareGame{bare, bareAttached};
  FakeCodeWriterPort bareWriter{bare};
  HeadlessForm bareForm;
  BindCodePatches(bareForm, bareGame, prompt, bareWriter);
  const PatchSwitch& s = Switch(L"选择框_全屏清怪");
  bare.Poke(kGame, s.site, SiteBytes(s));

  prompt.Answer(PromptAnswer::kYes);
  bareForm.Click(s.box);
  EXPECT_FALSE(bareForm.Checked(s.box));
  EXPECT_EQ(prompt.Boxes().back().text, kPatchNotFitText);
  EXPECT_EQ(bare.Peek(kGame, s.site, 7), SiteBytes(s));
  EXPECT_TRUE(bare.Writes().empty());
}

// A write that fails anywhere in a list, on or off, leaves the game's bytes
// whole: all as before or all as after, never a mix; the box then shows what
// the game holds.
TEST_F(CodePatchTest, AFailedWriteAnywhereLeavesTheWholeOldState) {
  for (const PatchSwitch& s : PatchSwitches()) {
    for (const bool on : {true, false}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(s.on[0].address) + (on ? " on, write " : " off, write ") +
                     std::to_string(n));
        port.Poke(kGame, kCodeAreaBegin, Bytes(kCodeAreaEnd - kCodeAreaBegin));
        InstallEdition(EditionSet::kSet1);
        InstallEdition(EditionSet::kSet2);
        if (!on) ApplyDirectly(s);
        form.SetChecked(s.box, !on);
        const Bytes site = port.Peek(kGame, s.site, s.siteSize);
        const Bytes area = port.Peek(kGame, kCodeAreaBegin, kCodeAreaEnd - kCodeAreaBegin);
        Forget();
        port.FailWrite(n);
        if (on) prompt.Answer(PromptAnswer::kYes);
        form.Click(s.box);
        port.FailWrite(0);
        // One copy: Writes() returns a new vector on every call.
        const auto writes = port.Writes();
        const bool failed =
            std::any_of(writes.begin(), writes.end(), [](const auto& w) { return !w.ok; });
        if (!failed) break;  // n is past the list: it went through whole
        EXPECT_EQ(port.Peek(kGame, s.site, s.siteSize), site);
        EXPECT_EQ(port.Peek(kGame, kCodeAreaBegin, kCodeAreaEnd - kCodeAreaBegin), area);
        EXPECT_EQ(form.Checked(s.box), !on);
        EXPECT_EQ(prompt.Boxes().back().text, on ? kPatchWriteFailedText : kUnpatchWriteFailedText);
        ExpectWritesHeld();
      }
    }
  }
}

// When putting back fails as well, the user is told the game may be damaged.
TEST_F(CodePatchTest, AFailedPutBackIsToldAsSuch) {
  InstallEdition(EditionSet::kSet1);
  port.FailWrite(2, true);
  SwitchOn(L"选择框_全屏清怪");
  EXPECT_EQ(prompt.Boxes().back().text, kCodeTornText);
  EXPECT_FALSE(form.Checked(L"选择框_全屏清怪"));  // the site was never redirected
  EXPECT_FALSE(writer.Held());
}

// The game keeps running while the edition question is open: when the
// monitor has attached another game (or none) meanwhile, nothing is written.
TEST_F(CodePatchTest, AGameChangedDuringTheQuestionGetsNothing) {
  InstallEdition(EditionSet::kSet1);
  prompt.WhileNextIsOpen([this] { testing::AttachTo(attached, port, kGame); });
  SwitchOn(L"选择框_全屏清怪");
  EXPECT_FALSE(form.Checked(L"选择框_全屏清怪"));
  EXPECT_EQ(prompt.Boxes().back().text, kGameChangedText);
  EXPECT_TRUE(port.Transfers().empty());
  EXPECT_TRUE(writer.Events().empty());
}

// The monitor detaches the game while the trainer holds its threads: the
// detach waits until they run again, so the runs land whole, or a failed
// run is put back whole, instead of being cut off halfway.
TEST_F(CodePatchTest, AHeldWriteKeepsTheGameAttachedToItsEnd) {
  const PatchSwitch& kill = Switch(L"选择框_全屏清怪");
  for (const int failingWrite : {0, 2}) {
    SCOPED_TRACE(failingWrite);
    testing::AttachTo(attached, port, kGame);
    InstallEdition(EditionSet::kSet1);
    port.Poke(kGame, kCodeAreaBegin, Bytes(kCodeAreaEnd - kCodeAreaBegin));
    form.SetChecked(kill.box, false);
    Forget();
    port.FailWrite(failingWrite);
    std::future<void> detached;
    writer.OnSuspend([&] {
      if (detached.valid()) return;
      detached = std::async(std::launch::async, [&] { attached.Detach(); });
      // Long enough for a detach that does not wait to happen here.
      detached.wait_for(std::chrono::milliseconds(200));
    });
    SwitchOn(kill.box);
    writer.OnSuspend(nullptr);
    ASSERT_TRUE(detached.valid());
    detached.get();
    EXPECT_EQ(attached.Current().pid, -1);
    ExpectWritesHeld();
    if (failingWrite == 0) {
      EXPECT_EQ(port.Peek(kGame, kill.site, kill.siteSize),
                Bytes({0xE9, 0xBA, 0x0D, 0xC5, 0xFF, 0x90, 0x90}));
      EXPECT_EQ(port.PeekInt32(kGame, kill.piece + 15),
                0x3AF234E9);  // the jump back, last run byte
      EXPECT_TRUE(form.Checked(kill.box));
    } else {
      EXPECT_EQ(port.Peek(kGame, kill.site, kill.siteSize), SiteBytes(kill));
      EXPECT_EQ(port.Peek(kGame, kCodeAreaBegin, kCodeAreaEnd - kCodeAreaBegin),
                Bytes(kCodeAreaEnd - kCodeAreaBegin));
      EXPECT_EQ(prompt.Boxes().back().text, kPatchWriteFailedText);
    }
  }
}

// The game's id cannot go to another process while the trainer holds the
// game's threads: the threads it suspends are the game's.
TEST_F(CodePatchTest, TheGamesIdStaysItsOwnWhileItsThreadsAreHeld) {
  InstallEdition(EditionSet::kSet1);
  const uint64_t identity = attached.Current().identity;
  bool reused = true;
  writer.OnSuspend([&] { reused = port.ReuseProcessId(kGame); });
  SwitchOn(L"选择框_全屏清怪");
  EXPECT_FALSE(reused);
  ASSERT_EQ(writer.Count(CodeWriterEvent::kSuspend), 1u);
  for (const CodeWriterEvent& e : writer.Events()) {
    if (e.kind == CodeWriterEvent::kSuspend) {
      EXPECT_EQ(e.created, identity);
    }
  }
  EXPECT_TRUE(form.Checked(L"选择框_全屏清怪"));
  ExpectWritesHeld();
  EXPECT_EQ(port.HoldCount(kGame), 0u);
}

// Switching a multiplier piece on writes the amount its box shows.
TEST_F(CodePatchTest, ThePieceStartsWithTheAmountItsBoxShows) {
  InstallEdition(EditionSet::kSet2);
  form.Paste(L"编辑框_金钱倍数2", L"7");
  SwitchOn(L"选择框_金钱倍数2");
  EXPECT_EQ(port.PeekInt32(kGame, 0x16E02A), 700);
  form.Paste(L"编辑框_经验倍数2", L"");
  SwitchOn(L"选择框_经验倍数2");
  EXPECT_EQ(port.PeekInt32(kGame, 0x16E01A), 0);
}

}  // namespace
}  // namespace ravelin
