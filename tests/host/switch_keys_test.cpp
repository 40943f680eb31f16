#include "app/switch_keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "app/bind_features.h"
#include "gamelink/denied_write_notice.h"
#include "tests/support/fake_code_writer_port.h"
#include "tests/support/fake_guide_shelf.h"
#include "tests/support/fake_process_port.h"
#include "tests/support/fake_window_port.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/written.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::Written;
using Bytes = std::vector<uint8_t>;

class RecordedSounds : public FeedbackSounds {
 public:
  void Play(SwitchOutcome outcome) override { played.push_back(outcome); }
  std::vector<SwitchOutcome> played;
};

// The trainer with every feature bound, in front of a loaded game; a test
// works one by key and a twin by clicking, and compares the two.
struct Trainer {
  static constexpr int32_t kGame = 77;

  Trainer() {
    port.AddProcess(kGame);
    testing::AttachTo(attached, port, kGame);
    prompt.AnswerQuestionsWith(PromptAnswer::kYes);
  }

  void InstallEdition(EditionSet set) {
    for (const PatchSwitch& s : PatchSwitches()) {
      if (s.set == set)
        port.Poke(kGame, s.site, Bytes(s.gameBytes.begin(), s.gameBytes.begin() + s.siteSize));
    }
  }
  // The game gone, as the monitor shows it: no id, the boxes disabled.
  void Unload() {
    attached.Detach();
    for (const SwitchKey& key : SwitchKeys()) {
      form.SetEnabled(key.box, false);
      if (!key.otherSetBox.empty()) form.SetEnabled(key.otherSetBox, false);
    }
  }
  std::vector<Written> TakeWrites() {
    std::vector<Written> writes;
    for (const auto& t : port.Writes()) writes.push_back({t.address, t.bytes});
    port.ClearTransfers();
    return writes;
  }
  std::vector<bool> Boxes() const {
    std::vector<bool> checked;
    for (const SwitchKey& key : SwitchKeys()) {
      checked.push_back(form.Checked(key.box));
      if (!key.otherSetBox.empty()) checked.push_back(form.Checked(key.otherSetBox));
    }
    return checked;
  }

  testing::FakeProcessPort port;
  GameAttachment attached;
  HeadlessForm form;
  testing::ScriptedPrompt prompt;
  DeniedWriteNotice notice{port, form, prompt};  // as in the program
  GameAccess game{notice, attached};
  testing::FakeCodeWriterPort writer{port};
  testing::FakeWindowPort windows;
  testing::FakeGuideShelf guides;
  std::unique_ptr<GameLink> link =
      BindFeatures({form, game, prompt, writer, port, windows, attached, 1, guides});
  RecordedSounds sounds;
  KeyDispatcher keys{form, game, writer, sounds, prompt};
};

const SwitchKey& KeyOf(std::wstring_view box) {
  for (const SwitchKey& key : SwitchKeys()) {
    if (key.box == box || key.otherSetBox == box) return key;
  }
  throw std::out_of_range("no key");
}

TEST(SwitchKeysTest, EveryListedFeatureHasOneKeyInPageOrder) {
  std::wstring names;
  for (const SwitchKey& key : SwitchKeys()) names += KeyName(key) + L" ";
  EXPECT_EQ(names,
            L"Ctrl+Alt+1 Ctrl+Alt+2 Ctrl+Alt+3 Ctrl+Alt+4 Ctrl+Alt+5 Ctrl+Alt+6 Ctrl+Alt+7 "
            L"Ctrl+Alt+8 Ctrl+Alt+9 ");
  EXPECT_EQ(KeyOf(L"选择框_全屏清怪2").digit, L'7');
  EXPECT_EQ(KeyOf(L"选择框_经验倍数2").digit, L'8');
  EXPECT_EQ(KeyOf(L"选择框_金钱倍数2").digit, L'9');
  EXPECT_EQ(KeyTooltip(KeyOf(L"选择框_隐身模式"), true), L"快捷键：Ctrl+Alt+4");
  EXPECT_EQ(KeyTooltip(KeyOf(L"选择框_隐身模式"), false), L"快捷键 Ctrl+Alt+4 已被其他程序占用");
}

// A key on a guard or flag box does what a click does: the same writes, the
// same boxes (a warrior skill unchecks the other two), the same guard.
TEST(SwitchKeysTest, BoxKeysTakeTheClickPath) {
  for (const SwitchKey& key : SwitchKeys()) {
    if (!key.otherSetBox.empty()) continue;
    SCOPED_TRACE(static_cast<char>(key.digit));
    Trainer byKey, byClick;
    // Another warrior skill on first, so a skill key must switch it off.
    for (Trainer* t : {&byKey, &byClick}) {
      t->form.Click(key.box == L"选择框_刀刀烈火" ? L"选择框_震气斩" : L"选择框_刀刀烈火");
      t->TakeWrites();
    }
    for (SwitchOutcome expected : {SwitchOutcome::kOn, SwitchOutcome::kOff, SwitchOutcome::kOn}) {
      EXPECT_EQ(byKey.keys.Press(key), expected);
      byClick.form.Click(key.box);
      EXPECT_EQ(byKey.TakeWrites(), byClick.TakeWrites());
      EXPECT_EQ(byKey.Boxes(), byClick.Boxes());
      EXPECT_EQ(byKey.link->HpGuard().Running(), byClick.link->HpGuard().Running());
      EXPECT_EQ(byKey.link->MpGuard().Running(), byClick.link->MpGuard().Running());
    }
    EXPECT_EQ(
        byKey.sounds.played,
        (std::vector<SwitchOutcome>{SwitchOutcome::kOn, SwitchOutcome::kOff, SwitchOutcome::kOn}));
    EXPECT_TRUE(byKey.prompt.Boxes().empty());
  }
}

// A patch key switches the box of the running edition as a click answered
// with Yes would, asks nothing, and leaves the other edition's box and site
// alone; pressed again, it switches that one off.
TEST(SwitchKeysTest, PatchKeysPickTheRunningEditionAndAskNothing) {
  for (EditionSet set : {EditionSet::kSet1, EditionSet::kSet2}) {
    for (const PatchSwitch& s : PatchSwitches()) {
      if (s.set != set) continue;
      SCOPED_TRACE(std::string(s.on[0].address));
      const SwitchKey& key = KeyOf(s.box);
      const std::wstring_view other = key.box == s.box ? key.otherSetBox : key.box;
      Trainer byKey, byClick;
      for (Trainer* t : {&byKey, &byClick}) t->InstallEdition(set);

      EXPECT_EQ(byKey.keys.Press(key), SwitchOutcome::kOn);
      byClick.form.Click(s.box);
      EXPECT_TRUE(byKey.form.Checked(s.box));
      EXPECT_FALSE(byKey.form.Checked(other));
      EXPECT_EQ(byKey.TakeWrites(), byClick.TakeWrites());

      EXPECT_EQ(byKey.keys.Press(key), SwitchOutcome::kOff);
      byClick.form.Click(s.box);
      EXPECT_FALSE(byKey.form.Checked(s.box));
      EXPECT_FALSE(byKey.form.Checked(other));
      EXPECT_EQ(byKey.TakeWrites(), byClick.TakeWrites());

      EXPECT_TRUE(byKey.prompt.Boxes().empty());
      EXPECT_EQ(byClick.prompt.Boxes().size(), 1u);  // the edition question
      EXPECT_EQ(byKey.sounds.played,
                (std::vector<SwitchOutcome>{SwitchOutcome::kOn, SwitchOutcome::kOff}));
    }
  }
}

// Our jump left in the game by an earlier run, with the box unchecked: the
// key takes it off.
TEST(SwitchKeysTest, APatchKeyTakesOffAJumpTheBoxDoesNotShow) {
  Trainer t;
  t.InstallEdition(EditionSet::kSet2);
  const PatchSwitch& s = PatchSwitches()[3];  // 经验倍数2
  ASSERT_EQ(s.box, L"选择框_经验倍数2");
  for (const PatchWrite& step : s.on) {
    t.port.Poke(Trainer::kGame, ParseAddressText(step.address),
                Bytes(step.bytes.begin(), step.bytes.begin() + step.size));
  }
  EXPECT_EQ(t.keys.Press(KeyOf(s.box)), SwitchOutcome::kOff);
  EXPECT_EQ(t.port.Peek(Trainer::kGame, s.site, s.siteSize),
            Bytes(s.gameBytes.begin(), s.gameBytes.begin() + s.siteSize));
  EXPECT_FALSE(t.form.Checked(s.box));
}

// Nothing written and the refusal sound: a game whose sites hold neither
// edition's bytes, a switch the handler refuses (the game's threads cannot
// be held), and no game at all.
TEST(SwitchKeysTest, RefusedKeysWriteNothingAndShowNothing) {
  const struct {
    const char* name;
    void (*arrange)(Trainer&);
    bool boxKeysRefused;
  } cases[] = {
      {"foreign code", [](Trainer&) {}, false},
      {"threads not held",
       [](Trainer& t) {
         t.InstallEdition(EditionSet::kSet1);
         t.writer.FailSuspends(true);
       },
       false},
      {"no game", [](Trainer& t) { t.Unload(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Trainer t;
    c.arrange(t);
    for (const SwitchKey& key : SwitchKeys()) {
      if (key.otherSetBox.empty() && !c.boxKeysRefused) continue;
      const std::vector<bool> before = t.Boxes();
      EXPECT_EQ(t.keys.Press(key), SwitchOutcome::kRefused) << char(key.digit);
      EXPECT_EQ(t.Boxes(), before);
    }
    EXPECT_TRUE(t.TakeWrites().empty());
    EXPECT_TRUE(t.prompt.Boxes().empty());
    for (SwitchOutcome played : t.sounds.played) EXPECT_EQ(played, SwitchOutcome::kRefused);
  }
}

// A game that refuses the trainer's writes (it runs as administrator): a key
// gives the refusal sound and no box; the next click still tells the player.
TEST(SwitchKeysTest, AGameThatRefusesWritesIsToldByTheSoundNotByABox) {
  Trainer t;
  t.InstallEdition(EditionSet::kSet1);
  t.port.Deny(Trainer::kGame);
  for (wchar_t digit : {L'4', L'5', L'8'}) {
    const SwitchKey& key = SwitchKeys()[digit - L'1'];
    EXPECT_EQ(t.keys.Press(key), SwitchOutcome::kRefused) << static_cast<char>(digit);
  }
  t.form.DrainPosted();
  EXPECT_TRUE(t.prompt.Boxes().empty());
  t.form.Click(L"选择框_刀刀烈火");
  t.form.DrainPosted();
  ASSERT_EQ(t.prompt.Boxes().size(), 1u);
  EXPECT_EQ(t.prompt.Boxes()[0].text, kDeniedWriteText);
}

// A box's message loop delivers keys in the middle of the handler that opened
// it. Pressed then, a key only gets the refusal sound: the edition question
// answered No must not leave a patch running behind an unchecked box.
TEST(SwitchKeysTest, WhileABoxIsOpenEveryKeyOnlyGetsTheRefusalSound) {
  const struct {
    const char* name;
    void (*open)(Trainer&);  // opens one box, answered No or OK
    bool question;           // then, with No, nothing changed at all
  } cases[] = {
      {"edition question", [](Trainer& t) { t.form.Click(L"选择框_全屏清怪"); }, true},
      {"teleport question",
       [](Trainer& t) {
         t.port.PokeInt32(Trainer::kGame, 0x572150, 1);  // 无名村
         t.port.PokeInt32(Trainer::kGame, 0x572154, 1);
         t.form.SetText(L"标签28", L"无名村 120,87");
         t.form.Click(L"按钮_记录");
         t.form.SetText(L"标签28", L"无名村 125,87");
         t.form.Click(L"按钮_传送");
       },
       true},
      {"refused-write notice",
       [](Trainer& t) {
         t.port.Deny(Trainer::kGame);
         t.form.Click(L"选择框_隐身模式");
         t.form.DrainPosted();
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Trainer t;
    t.InstallEdition(EditionSet::kSet1);
    t.prompt.AnswerQuestionsWith(PromptAnswer::kNo);
    const std::vector<bool> boxesBefore = t.Boxes();
    size_t pressed = 0;
    t.prompt.WhileNextIsOpen([&] {
      const std::vector<bool> boxes = t.Boxes();
      const size_t writes = t.port.Writes().size();
      for (const SwitchKey& key : SwitchKeys()) {
        EXPECT_EQ(t.keys.Press(key), SwitchOutcome::kRefused) << char(key.digit);
        ++pressed;
      }
      EXPECT_EQ(t.Boxes(), boxes);
      EXPECT_EQ(t.port.Writes().size(), writes);
    });
    c.open(t);
    ASSERT_EQ(t.prompt.Boxes().size(), 1u);
    EXPECT_EQ(pressed, SwitchKeys().size());
    EXPECT_EQ(t.sounds.played, std::vector<SwitchOutcome>(pressed, SwitchOutcome::kRefused));
    EXPECT_FALSE(t.link->HpGuard().Running());
    EXPECT_FALSE(t.link->MpGuard().Running());
    for (const PatchSwitch& s : PatchSwitches()) {
      if (s.set != EditionSet::kSet1) continue;
      EXPECT_EQ(t.port.Peek(Trainer::kGame, s.site, s.siteSize),
                Bytes(s.gameBytes.begin(), s.gameBytes.begin() + s.siteSize));
    }
    if (c.question) {
      EXPECT_EQ(t.Boxes(), boxesBefore);
      EXPECT_TRUE(t.TakeWrites().empty());
    }
    // Once the box is gone, the keys work again.
    EXPECT_EQ(t.keys.Press(KeyOf(L"选择框_HP保护")), SwitchOutcome::kOn);
  }
}

// Which hotkey messages act, as a script per case: a message stamped at a
// time ('p'), a key-up seen in order with the messages ('k'), the look at
// the digit right after a press that acted ('s' up, 'S' down), or the
// timer's look at it ('u' up, 'd' down) now; each step with what it gives (a
// press that acts; the key no longer held; whether the key stays watched).
TEST(SwitchKeysTest, APressActsOnceAndAHeldKeyIsLetGoByItsDigitOrBySilence) {
  constexpr uint32_t kSilence = HeldKeys::kRepeatSilenceMs;
  struct Step {
    char what;
    size_t key;
    uint32_t time;
    bool gives;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a press acts; the repeats of the held key (X: 660 ms, then every 40 ms) do not",
       {{'p', 0, 1000, true}, {'p', 0, 1660, false}, {'p', 0, 1700, false}, {'d', 0, 1730, true}}},
      {"a key-up seen before the digit was looked at (a busy window thread): the next press acts",
       {{'p', 0, 1000, true}, {'k', 0, 1010, true}, {'p', 0, 1209, true}, {'p', 0, 1870, false}}},
      {"the digit shows up: let go, the next press acts",
       {{'p', 0, 1000, true}, {'d', 0, 1030, true}, {'u', 0, 1060, false}, {'p', 0, 1100, true}}},
      {"the digit shows down after it was let go: once silent, the key is let go",
       {{'p', 0, 1000, true},
        {'d', 0, 1000 + kSilence, true},
        {'d', 0, 1001 + kSilence, false},
        {'p', 0, 1200 + kSilence, true}}},
      {"a held key's first repeat after Windows' longest delay, half a second late",
       {{'p', 0, 1000, true}, {'p', 0, 2500, false}, {'d', 0, 2500 + kSilence, true}}},
      {"a press within the silence is taken for a repeat, and starts it again",
       {{'p', 0, 1000, true}, {'p', 0, 1900, false}, {'p', 0, 1901 + kSilence, true}}},
      {"a repeat stamped before the watch stopped but read after is still a repeat",
       {{'p', 0, 1000, true}, {'d', 0, 2600, false}, {'p', 0, 2400, false}}},
      {"a stamp before the latest is a repeat",
       {{'p', 0, 5000, true}, {'p', 0, 4990, false}, {'p', 0, 5001 + kSilence, true}}},
      {"the tick wraps",
       {{'p', 0, 0xFFFFFF00, true},
        {'p', 0, 0x100, false},
        {'d', 0, 0x100 + kSilence, true},
        {'p', 0, 0x101 + kSilence, true}}},
      {"each key is held on its own",
       {{'p', 0, 1000, true},
        {'p', 1, 1010, true},
        {'u', 0, 1040, false},
        {'d', 1, 1040, true},
        {'p', 0, 1100, true},
        {'p', 1, 1100, false}}},
      {"a key never pressed needs no watching", {{'d', 2, 1000, false}, {'p', 2, 1000, true}}},
      {"a key-up from before the latest press is not its release",
       {{'p', 0, 1000, true}, {'k', 0, 990, false}, {'p', 0, 1100, false}, {'k', 0, 1100, true}}},
      {"a quick tap seen late: its digit already up, the next press acts",
       {{'p', 0, 1000, true}, {'s', 0, 1009, true}, {'p', 0, 1209, true}}},
      {"a press read after its repeats could begin keeps them from acting",
       {{'p', 0, 1000, true},
        {'s', 0, 1000 + HeldKeys::kNoRepeatYetMs, false},
        {'p', 0, 1660, false}}},
      {"a young press whose digit is down stays held",
       {{'p', 0, 1000, true}, {'S', 0, 1005, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldKeys held(SwitchKeys().size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      bool gives = false;
      if (step.what == 'p') {
        gives = held.Press(step.key, step.time);
      } else if (step.what == 'k' || step.what == 's' || step.what == 'S') {
        if (step.what == 'k') {
          held.LetGo(step.key, step.time);
        } else {
          held.Settle(step.key, step.what == 'S', step.time);
        }
        gives = !held.Held(step.key);
        EXPECT_EQ(held.AnyHeld(), !gives) << "step " << i;
      } else {
        gives = held.Watch(step.key, step.what == 'd', step.time);
      }
      EXPECT_EQ(gives, step.gives) << "step " << i;
    }
  }
}

}  // namespace
}  // namespace ravelin
