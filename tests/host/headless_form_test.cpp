// The rules every view of the control model keeps, checked on the headless
// view (the Win32 view is checked against the same rules under Wine).
#include "ui/headless_form.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/byte_input_cases.h"

namespace ravelin {
namespace {

TEST(HeadlessFormTest, StartsInTheInitialState) {
  HeadlessForm form;
  for (const ControlRow& row : MainWindowControls()) {
    EXPECT_EQ(form.Text(row.name), row.text);
    EXPECT_TRUE(form.Enabled(row.name));
    EXPECT_FALSE(form.Checked(row.name));
  }
  EXPECT_EQ(form.Selection(L"组合框_道具栏"), -1);
  EXPECT_EQ(form.Selection(L"组合框_附加技能"), -1);
  EXPECT_EQ(form.ItemCount(L"组合框_道具栏"), 36);
  EXPECT_EQ(form.ItemText(L"组合框_附加技能", 7), L"精神之盾");
  EXPECT_EQ(form.ItemCount(L"列表框1"), 0);
  EXPECT_EQ(form.Position(L"滑块条1"), 1);
}

TEST(HeadlessFormTest, ProgramTextWriteRaisesContentChangedOnceWithTheNewText) {
  HeadlessForm form;
  std::vector<std::wstring> seen;
  form.On(L"编辑框_等级", FormEvent::kContentChanged,
          [&] { seen.push_back(form.Text(L"编辑框_等级")); });
  form.SetText(L"编辑框_等级", L"1000");
  form.SetText(L"编辑框_等级", L"1000");  // the same text notifies again, as EN_CHANGE does
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"1000", L"1000"}));
  // Labels and the multi-line about box raise nothing.
  form.SetText(L"标签_等级", L"5");
  form.SetText(L"编辑框_关于本修改器", L"x");
  EXPECT_EQ(form.ContentChangedCount(L"编辑框_关于本修改器"), 0);
}

TEST(HeadlessFormTest, CheckedWriteRaisesNothingAndAClickSeesTheNewState) {
  HeadlessForm form;
  std::vector<bool> seen;
  form.On(L"选择框_隐身模式", FormEvent::kClicked,
          [&] { seen.push_back(form.Checked(L"选择框_隐身模式")); });
  form.SetChecked(L"选择框_隐身模式", true);
  form.SetChecked(L"选择框_隐身模式", false);
  EXPECT_TRUE(seen.empty());
  form.Click(L"选择框_隐身模式");
  form.Click(L"选择框_隐身模式");
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(HeadlessFormTest, ByteInputBoxesFilterTypingAndClampOnLeaving) {
  for (const auto& c : testing::kByteInputCases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    HeadlessForm form;
    form.SetText(c.box, L"");
    const int before = form.ContentChangedCount(c.box);
    form.Type(c.box, c.typed);
    EXPECT_EQ(form.Text(c.box), c.shown);
    form.Leave(c.box);
    EXPECT_EQ(form.Text(c.box), c.afterLeave);
    EXPECT_EQ(form.ContentChangedCount(c.box) - before, c.changes);
  }
}

TEST(HeadlessFormTest, PastedTextIsNotFilteredButStillClampedOnLeaving) {
  HeadlessForm form;
  form.Paste(L"编辑框_经验倍数1", L"-5x");
  EXPECT_EQ(form.Text(L"编辑框_经验倍数1"), L"-5x");
  form.Leave(L"编辑框_经验倍数1");
  EXPECT_EQ(form.Text(L"编辑框_经验倍数1"), L"");
  // Other edit boxes take any character.
  form.Type(L"编辑框_等级", L"-1a");
  EXPECT_EQ(form.Text(L"编辑框_等级"), L"0-1a");
}

TEST(HeadlessFormTest, RadioButtonsClearOnlyTheirOwnGroupBox) {
  HeadlessForm form;
  form.Click(L"单选框_低");
  form.Click(L"单选框_快攻");
  form.Click(L"单选框_很好");
  EXPECT_FALSE(form.Checked(L"单选框_低"));
  EXPECT_FALSE(form.Checked(L"单选框_高"));
  EXPECT_FALSE(form.Checked(L"单选框_一般"));
  EXPECT_TRUE(form.Checked(L"单选框_很好"));
  EXPECT_TRUE(form.Checked(L"单选框_快攻"));
  form.Click(L"单选框_急攻");
  EXPECT_FALSE(form.Checked(L"单选框_快攻"));
  EXPECT_TRUE(form.Checked(L"单选框_很好"));
}

TEST(HeadlessFormTest, ListBoxItemsOutsideTheListAreEmptyAndUntouchable) {
  HeadlessForm form;
  EXPECT_EQ(form.AddItem(L"列表框1", L"无名村 120,87"), 0);
  EXPECT_EQ(form.AddItem(L"列表框1", L"比奇城 30,40"), 1);
  for (int index : {-1, 2, 100}) {
    EXPECT_EQ(form.ItemText(L"列表框1", index), L"");
    form.DeleteItem(L"列表框1", index);
  }
  EXPECT_EQ(form.ItemCount(L"列表框1"), 2);
  form.SetItemData(L"列表框1", 1, 0x230002);
  form.SetItemData(L"列表框1", 2, 7);  // outside: nothing
  EXPECT_EQ(form.ItemData(L"列表框1", 2), 0);
  form.SetSelection(L"列表框1", 1);
  form.DeleteItem(L"列表框1", 0);
  EXPECT_EQ(form.ItemText(L"列表框1", 0), L"比奇城 30,40");
  EXPECT_EQ(form.ItemData(L"列表框1", 0), 0x230002);  // the data goes with its item
  EXPECT_EQ(form.Selection(L"列表框1"), 0);
  form.DeleteAllItems(L"列表框1");
  EXPECT_EQ(form.ItemCount(L"列表框1"), 0);
  EXPECT_EQ(form.Selection(L"列表框1"), -1);
}

TEST(HeadlessFormTest, OnlyThePickRaisesSelectionChanged) {
  HeadlessForm form;
  std::vector<int> seen;
  form.On(L"组合框_道具栏", FormEvent::kSelectionChanged,
          [&] { seen.push_back(form.Selection(L"组合框_道具栏")); });
  form.SetSelection(L"组合框_道具栏", 3);
  form.Pick(L"组合框_道具栏", 35);
  form.Pick(L"组合框_道具栏", 36);  // outside: nothing
  EXPECT_EQ(seen, std::vector<int>{35});
  form.SetSelection(L"组合框_道具栏", 36);
  EXPECT_EQ(form.Selection(L"组合框_道具栏"), -1);
}

TEST(HeadlessFormTest, DisabledControlsTakeNoInput) {
  HeadlessForm form;
  int clicks = 0;
  form.On(L"按钮_读取数据", FormEvent::kClicked, [&] { ++clicks; });
  form.SetEnabled(L"按钮_读取数据", false);
  form.SetEnabled(L"编辑框_等级", false);
  form.Click(L"按钮_读取数据");
  form.Type(L"编辑框_等级", L"5");
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(form.Text(L"编辑框_等级"), L"0");
}

TEST(HeadlessFormTest, SliderStaysWithinOneToSeventeen) {
  HeadlessForm form;
  for (auto [set, expected] : {std::pair{17, 17}, {0, 1}, {40, 17}, {5, 5}}) {
    form.SetPosition(L"滑块条1", set);
    EXPECT_EQ(form.Position(L"滑块条1"), expected);
  }
}

TEST(HeadlessFormTest, PostedTasksRunInOrderOnTheDrainingThread) {
  HeadlessForm form;
  std::vector<int> order;
  std::thread poster([&] {
    for (int i = 0; i < 3; ++i) form.Post([&order, i] { order.push_back(i); });
  });
  poster.join();
  EXPECT_TRUE(order.empty());
  form.DrainPosted();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace ravelin
