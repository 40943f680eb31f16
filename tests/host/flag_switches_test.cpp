/*
 * Clicks check boxes and preset radio buttons on a headless form and compares the exact bytes they
 * write to a fake game process. A click runs the handler bound by BindFlagSwitches, which writes
 * through GameAccess, and the fake port records the transfers. The state of a box and the byte in
 * memory are checked separately, because they can differ.
 */
#include "cheats/flag_switches.h"

#include <gtest/gtest.h>

#include "tests/support/fake_process_port.h"
#include "tests/support/written.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::FakeProcessPort;
using Bytes = std::vector<uint8_t>;

using testing::Written;

// GameAccess is built from port and attached, so both are declared before it. Tests can attach
// again after the binding, as the handlers go by the attachment at the time of the click.
class FlagSwitchTest : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 77;
  void SetUp() override {
    port.AddProcess(kGame);
    Attach();
    BindFlagSwitches(form, game);
  }
  std::vector<Written> Writes() const {
    std::vector<Written> writes;
    for (const auto& t : port.Writes()) writes.push_back({t.address, t.bytes});
    return writes;
  }

  FakeProcessPort port;
  GameAttachment attached;
  GameAccess game{port, attached};
  void Attach(int32_t pid = kGame) { testing::AttachTo(attached, port, pid); }
  HeadlessForm form;
};

constexpr std::wstring_view kSkillBoxes[] = {L"选择框_震气斩", L"选择框_刀刀斩空",
                                             L"选择框_刀刀烈火"};

TEST_F(FlagSwitchTest, AWarriorSkillTurnsTheOtherTwoOff) {
  const struct {
    std::wstring_view box;
    std::vector<Written> writes;
  } cases[] = {
      {L"选择框_震气斩", {{0x572120, {1}}, {0x57A12E, {0}}, {0x57A12D, {0}}}},
      {L"选择框_刀刀斩空", {{0x57A12D, {1}}, {0x572120, {0}}, {0x57A12E, {0}}}},
      {L"选择框_刀刀烈火", {{0x57A12E, {1}}, {0x57A12D, {0}}, {0x572120, {0}}}},
  };
  for (const auto& c : cases) {
    // Starts with all three boxes checked, then clears the one to click, so the click has to check
    // it and uncheck the other two.
    for (auto box : kSkillBoxes) form.SetChecked(box, true);
    form.SetChecked(c.box, false);
    port.ClearTransfers();
    form.Click(c.box);
    EXPECT_EQ(Writes(), c.writes);
    for (auto box : kSkillBoxes) EXPECT_EQ(form.Checked(box), box == c.box);
  }
}

TEST_F(FlagSwitchTest, UncheckingASkillWritesOnlyItsOwnByte) {
  const struct {
    std::wstring_view box;
    uint32_t flag;
  } cases[] = {
      {L"选择框_震气斩", 0x572120}, {L"选择框_刀刀斩空", 0x57A12D}, {L"选择框_刀刀烈火", 0x57A12E}};
  for (const auto& c : cases) {
    form.Click(c.box);
    port.ClearTransfers();
    form.Click(c.box);
    EXPECT_EQ(Writes(), (std::vector<Written>{{c.flag, {0}}}));
    for (auto box : kSkillBoxes) EXPECT_FALSE(form.Checked(box));
  }
}

// The 16-bit write at 0x57A12C also covers 0x57A12D, the flag of 选择框_刀刀斩空. Switching invisibility
// on stores 1, 0 and so clears that skill in memory; re-checking the skill gives 1, 1, and
// switching invisibility off clears both bytes.
TEST_F(FlagSwitchTest, InvisibilityIsSixteenBitsOverTheNextSkillByte) {
  form.Click(L"选择框_刀刀斩空");
  port.ClearTransfers();
  form.Click(L"选择框_隐身模式");
  EXPECT_EQ(Writes(), (std::vector<Written>{{0x57A12C, {1, 0}}}));
  EXPECT_EQ(port.Peek(kGame, 0x57A12C, 3), (Bytes{1, 0, 0}));
  EXPECT_TRUE(form.Checked(L"选择框_刀刀斩空"));  // its byte is gone, its box stays

  form.Click(L"选择框_刀刀斩空");  // unchecks: writes 0 over the high byte
  form.Click(L"选择框_刀刀斩空");  // checks: writes 1 over the high byte
  EXPECT_EQ(port.Peek(kGame, 0x57A12C, 2), (Bytes{1, 1}));
  port.ClearTransfers();
  form.Click(L"选择框_隐身模式");
  EXPECT_EQ(Writes(), (std::vector<Written>{{0x57A12C, {0, 0}}}));
}

// 高 and 低 share 0x572288, 很好 and 一般 share 0x57228C, with 55 or 1 stored as a 32-bit value. 很好
// unchecks 低 on the form though it writes elsewhere, so the 1 from 低 stays at 0x572288.
TEST_F(FlagSwitchTest, PresetsWriteOnEveryClick) {
  form.Click(L"单选框_高");
  form.Click(L"单选框_高");
  form.Click(L"单选框_一般");
  form.Click(L"单选框_低");
  form.Click(L"单选框_很好");
  EXPECT_EQ(Writes(), (std::vector<Written>{{0x572288, {55, 0, 0, 0}},
                                            {0x572288, {55, 0, 0, 0}},
                                            {0x57228C, {1, 0, 0, 0}},
                                            {0x572288, {1, 0, 0, 0}},
                                            {0x57228C, {55, 0, 0, 0}}}));
  EXPECT_TRUE(form.Checked(L"单选框_很好"));
  EXPECT_FALSE(form.Checked(L"单选框_低"));
}

TEST_F(FlagSwitchTest, NoGameMeansNoWrite) {
  Attach(-1);
  form.Click(L"选择框_刀刀烈火");
  form.Click(L"选择框_隐身模式");
  form.Click(L"单选框_高");
  EXPECT_TRUE(port.Transfers().empty());
}

}  // namespace
}  // namespace ravelin
