/*
 * Holds the main window's control table to its rules: names, parents, geometry, looks, input
 * limits, texts and event handlers. Many checks walk MainWindowControls() and compare a row with
 * what helpers such as FindControl, ClientRect or InitialItems give for it. The name is the key
 * for these lookups, so the other checks lean on names being unique. The table is read here and
 * not changed; the binding check is the one that builds a form and fakes, to compare the bound
 * handlers with the events the rows declare.
 */
#include "ui/control_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/bind_features.h"
#include "gamelink/globals.h"
#include "tests/support/fake_code_writer_port.h"
#include "tests/support/fake_guide_shelf.h"
#include "tests/support/fake_process_port.h"
#include "tests/support/fake_window_port.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/utf8.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

TEST(ControlTableTest, NamesAreUniqueAndStartWithTheirKind) {
  // The prefix is matched against the row's kind below, so a row of a kind left out of this list
  // would go without a prefix check.
  const struct {
    ControlKind kind;
    std::wstring_view prefix;
  } kinds[] = {
      {ControlKind::kTab, L"选择夹"},      {ControlKind::kLabel, L"标签"},
      {ControlKind::kEdit, L"编辑框"},     {ControlKind::kCheckBox, L"选择框"},
      {ControlKind::kRadio, L"单选框"},    {ControlKind::kButton, L"按钮"},
      {ControlKind::kDropList, L"组合框"}, {ControlKind::kListBox, L"列表框"},
      {ControlKind::kGroupBox, L"分组框"}, {ControlKind::kPicture, L"图片框"},
      {ControlKind::kSlider, L"滑块条"},   {ControlKind::kHyperlink, L"超级链接框"},
  };
  std::set<std::wstring_view> names;
  for (const ControlRow& row : MainWindowControls()) {
    EXPECT_TRUE(names.insert(row.name).second) << "duplicate " << Utf8(row.name);
    for (const auto& k : kinds) {
      if (k.kind == row.kind) {
        EXPECT_TRUE(row.name.starts_with(k.prefix)) << Utf8(row.name);
      }
    }
    // FindControl returns the row inside the table itself; the parent check further down relies on
    // that when it compares addresses.
    EXPECT_EQ(FindControl(row.name), &row);
  }
  EXPECT_EQ(names.size(), 142u);
  EXPECT_EQ(FindControl(L"编辑框_不存在"), nullptr);
}

TEST(ControlTableTest, ParentsExistComeFirstAndShareThePage) {
  const auto rows = MainWindowControls();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ControlRow& row = rows[i];
    SCOPED_TRACE(Utf8(row.name));
    if (row.parent.empty()) {
      EXPECT_EQ(row.page, -1);
      continue;
    }
    const ControlRow* parent = FindControl(row.parent);
    // Stops here on an unknown parent, because the lines after it dereference the pointer.
    ASSERT_NE(parent, nullptr);
    // Both pointers lie in the one table array, so the lower address is the earlier row.
    EXPECT_LT(parent, &rows[i]) << "a parent is created before what it holds";
    if (parent->kind == ControlKind::kTab) {
      EXPECT_GE(row.page, 0);
      EXPECT_LT(row.page, static_cast<int>(TabCaptions().size())) << "a page the tab has";
      EXPECT_GE(row.y, 29) << "nothing on a page starts in the caption strip";
    } else {
      EXPECT_EQ(parent->kind, ControlKind::kGroupBox);
      // A group box that is itself on a page passes its page number on to its contents, and one
      // directly on the window passes on -1.
      EXPECT_EQ(row.page, parent->page);
    }
  }
}

TEST(ControlTableTest, EveryControlFitsTheClientArea) {
  const auto rows = MainWindowControls();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The check uses absolute client coordinates, since a row's own x and y count from its parent.
    // The limit of 424 is the tab's 400 plus the 24 of 标签8 below it.
    const ControlRect rect = ClientRect(rows[i]);
    EXPECT_GE(rect.x, 0) << Utf8(rows[i].name);
    EXPECT_GE(rect.y, 0) << Utf8(rows[i].name);
    EXPECT_LE(rect.x + rect.w, 440) << Utf8(rows[i].name);
    EXPECT_LE(rect.y + rect.h, 424) << Utf8(rows[i].name);
  }
}

TEST(ControlTableTest, GroupBoxContentsAreOffsetByTheGroupBoxCorner) {
  // The rects are absolute, so an expected x and y already includes the corners of the parents.
  // For a control in a group box on a tab page that is the box's corner plus its own offset, as
  // the tab starts at 0, 0.
  const struct {
    std::wstring_view name;
    ControlRect rect;
  } cases[] = {
      {L"选择夹1", {0, 0, 440, 400}},
      {L"标签8", {0, 400, 440, 24}},
      {L"标签_经验", {105, 75, 80, 24}},
      {L"编辑框_经验倍数1", {323, 229, 70, 24}},
      {L"列表框1", {16, 217, 112, 100}},
      {L"编辑框_属性点", {88, 354, 148, 24}},
      {L"组合框_附加技能", {222, 52, 85, 20}},
      {L"编辑框_准确", {214, 348, 65, 24}},
      {L"编辑框_关于本修改器", {7, 30, 424, 306}},
  };
  for (const auto& c : cases) {
    const ControlRect rect = ClientRect(*FindControl(c.name));
    EXPECT_EQ(rect.x, c.rect.x) << Utf8(c.name);
    EXPECT_EQ(rect.y, c.rect.y) << Utf8(c.name);
    EXPECT_EQ(rect.w, c.rect.w) << Utf8(c.name);
    EXPECT_EQ(rect.h, c.rect.h) << Utf8(c.name);
  }
}

TEST(ControlTableTest, LooksFollowTheKindRules) {
  for (const ControlRow& row : MainWindowControls()) {
    SCOPED_TRACE(Utf8(row.name));
    switch (row.kind) {
      case ControlKind::kEdit:
        EXPECT_EQ(row.textColour, Rgb(0x000000));
        EXPECT_NE(row.backColour, kDefaultColour);
        if (row.name == L"编辑框_关于本修改器") {
          EXPECT_EQ(row.font, FontId::kSong12);
          EXPECT_EQ(row.flags, kMultiLine);
        } else {
          EXPECT_EQ(row.font, FontId::kKai14);
          EXPECT_TRUE(row.flags & kCentred);
        }
        break;
      case ControlKind::kCheckBox:
      case ControlKind::kRadio:
        EXPECT_EQ(row.font, FontId::kKai12);
        EXPECT_EQ(row.event, FormEvent::kClicked);
        break;
      case ControlKind::kDropList:
        EXPECT_EQ(row.font, FontId::kKai14);
        EXPECT_EQ(row.event, FormEvent::kSelectionChanged);
        break;
      case ControlKind::kLabel:
        if (row.text == L"/") {
          EXPECT_EQ(row.font, FontId::kSystem);
          EXPECT_EQ(row.backColour, row.page == 1 ? Rgb(0x808000) : Rgb(0xC06000));
        }
        if (row.text == L"≤ ") {
          EXPECT_EQ(row.font, FontId::kKai14);
        }
        // Holds both ways: a label with the flag but no colours fails, and so does one with
        // colours but no flag.
        EXPECT_EQ(!GradientColours(row.name).empty(), (row.flags & kGradient) != 0);
        break;
      default:
        break;
    }
  }
  EXPECT_EQ(FindControl(L"标签8")->font, FontId::kKai12);
  EXPECT_EQ(FindControl(L"标签31")->font, FontId::kKai20);
  EXPECT_EQ(FindControl(L"图片框5")->backColour, Rgb(0x0060C0));
  EXPECT_EQ(FindControl(L"列表框1")->textColour, Rgb(0x0088FF));
}

TEST(ControlTableTest, OnlyTheFourMultiplierBoxesTakeBytes) {
  // Names are gathered in table order and compared as vectors, so moving these rows about in the
  // table can change the result just as changing their flags does.
  std::vector<std::wstring_view> byteBoxes, limited;
  for (const ControlRow& row : MainWindowControls()) {
    if (row.flags & kByteInput) byteBoxes.push_back(row.name);
    if (row.flags & kMaxLength3) limited.push_back(row.name);
  }
  EXPECT_EQ(byteBoxes, (std::vector<std::wstring_view>{L"编辑框_经验倍数1", L"编辑框_经验倍数2",
                                                       L"编辑框_金钱倍数1", L"编辑框_金钱倍数2"}));
  EXPECT_EQ(limited, (std::vector<std::wstring_view>{L"编辑框_经验倍数1", L"编辑框_经验倍数2",
                                                     L"编辑框_金钱倍数1"}));
}

TEST(ControlTableTest, ListsAndTextsAreExact) {
  const auto slots = SlotNames();
  ASSERT_EQ(slots.size(), 36u);
  for (int r = 1; r <= 6; ++r) {
    for (int c = 1; c <= 6; ++c) {
      const std::wstring expected =
          L"第" + std::to_wstring(r) + L"行第" + std::to_wstring(c) + L"个";
      // Slots run row by row with six to a row: r = 2, c = 3 gives index 6 * 1 + 2 = 8, which is
      // 第2行第3个.
      EXPECT_EQ(slots[6 * (r - 1) + (c - 1)], expected);
    }
  }
  const auto skills = SkillNames();
  ASSERT_EQ(skills.size(), 16u);
  EXPECT_EQ(skills[0], L"无");
  EXPECT_EQ(skills[4], L"震气斩");
  // The two blanks are entries in their own right. Dropping them would move 精神之盾 from index 7 to 5
  // and shift the names after it as well.
  EXPECT_EQ(skills[5], L"");
  EXPECT_EQ(skills[6], L"");
  EXPECT_EQ(skills[7], L"精神之盾");
  EXPECT_EQ(skills[15], L"太极炎阵");
  // Both views fill the drop-down lists, and only them, from the same lists.
  for (const ControlRow& row : MainWindowControls()) {
    const auto items = InitialItems(row.name);
    if (row.name == L"组合框_道具栏") {
      // Comparing data() shows that both calls hand out the same storage rather than equal copies.
      EXPECT_EQ(items.data(), slots.data());
    } else if (row.name == L"组合框_附加技能") {
      EXPECT_EQ(items.data(), skills.data());
    } else {
      EXPECT_TRUE(items.empty()) << Utf8(row.name);
      EXPECT_NE(row.kind, ControlKind::kDropList) << Utf8(row.name);
    }
  }
  EXPECT_EQ(TabCaptions().size(), 4u);
  EXPECT_EQ(TabCaptions()[3], L"关于本修改器");

  const std::wstring_view about = AboutText();
  EXPECT_EQ(FindControl(L"编辑框_关于本修改器")->text, about);
  EXPECT_TRUE(about.starts_with(L"\r\n                          关于本修改器\r\n\r\n 1.保护栏"));
  EXPECT_NE(about.find(L"   金钱倍数2：适用同全屏清怪2  \r\n 9.倍数*100\r\n"), about.npos);
  EXPECT_TRUE(about.ends_with(L"星星版，三年版等等"));
  // Counting starts at 1 because the last line has no line break after it: 17 breaks make 18
  // lines.
  size_t lines = 1;
  for (size_t at = about.find(L"\r\n"); at != about.npos; at = about.find(L"\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 18u);
}

// The guard thresholds have no event of their own in the design; the game
// link follows their text so its threads never read a control.
const std::set<std::wstring_view> kThresholdBoxes = {L"编辑框1", L"编辑框2"};

TEST(ControlTableTest, BindingGivesEveryDeclaredEventItsHandlerAndNoOther) {
  HeadlessForm form;
  testing::FakeProcessPort port;
  GameAttachment attachment;
  GameAccess game(port, attachment);
  testing::ScriptedPrompt prompt;
  testing::FakeCodeWriterPort codeWriter(port);
  testing::FakeWindowPort windows;
  testing::FakeGuideShelf guides;
  const auto gameLink =
      BindFeatures({form, game, prompt, codeWriter, port, windows, attachment, 1, guides});
  for (const ControlRow& row : MainWindowControls()) {
    SCOPED_TRACE(Utf8(row.name));
    // kNone is left out of this list, so a row that declares it must end up with none of these
    // three handlers, the threshold boxes apart.
    for (FormEvent event :
         {FormEvent::kClicked, FormEvent::kContentChanged, FormEvent::kSelectionChanged}) {
      const bool bound = form.HasHandler(row.name, event);
      // Tested before the general rule, which would otherwise reject a handler the table does not
      // declare for these two boxes.
      if (kThresholdBoxes.count(row.name) && event == FormEvent::kContentChanged) {
        EXPECT_TRUE(bound) << "the guards keep their threshold as a number";
      } else if (event != row.event) {
        EXPECT_FALSE(bound) << "handler on an event the table does not declare";
      } else {
        EXPECT_TRUE(bound);
      }
    }
  }
}

TEST(ControlTableTest, EveryControlThatActsOnTheGameIsAFeatureControl) {
  // A control with a handler that stayed enabled without a game would act on
  // nothing, or on the next game before the player saw it loaded. Besides
  // those: the guard thresholds and the list of recorded places. The contact
  // line opens the players' guide, with or without a game; the slider sets
  // the trainer's own opacity.
  std::set<std::wstring_view> features(FeatureControls().begin(), FeatureControls().end());
  std::vector<std::wstring_view> checkBoxes;
  for (const ControlRow& row : MainWindowControls()) {
    SCOPED_TRACE(Utf8(row.name));
    const bool acts =
        (row.event != FormEvent::kNone && row.name != kReportLink && row.name != L"滑块条1") ||
        kThresholdBoxes.count(row.name) || row.name == L"列表框1";
    // The row's flag and FeatureControls() are checked separately, so changing one without the
    // other shows up.
    EXPECT_EQ((row.flags & kFeature) != 0, acts);
    EXPECT_EQ(features.count(row.name), acts ? 1u : 0u);
    if (row.kind == ControlKind::kCheckBox) checkBoxes.push_back(row.name);
  }
  EXPECT_EQ(features.size(), FeatureControls().size()) << "each name once";
  // Every check box switches something in the game: all are unchecked when it goes.
  EXPECT_EQ(std::vector<std::wstring_view>(FeatureCheckBoxes().begin(), FeatureCheckBoxes().end()),
            checkBoxes);
  EXPECT_FALSE(features.count(L"滑块条1")) << "the opacity is the trainer's own";
}

// The scale is dpi / 96: 13 at 144 gives 19.5 and becomes 20. Adding a half and rounding down
// would turn -19.5 into -19, so negative values need rounding of their own.
TEST(ControlTableTest, DpiScalingRoundsHalvesAwayFromZero) {
  EXPECT_EQ(ScaleForDpi(13, 96), 13);
  EXPECT_EQ(ScaleForDpi(13, 144), 20);  // 19.5
  EXPECT_EQ(ScaleForDpi(12, 144), 18);
  EXPECT_EQ(ScaleForDpi(-13, 144), -20);
  EXPECT_EQ(ScaleForDpi(1, 120), 1);  // 1.25
  EXPECT_EQ(ScaleForDpi(2, 120), 3);  // 2.5
  EXPECT_EQ(ScaleForDpi(440, 192), 880);
}

// The left and right edges are what gets rounded, and the width is their difference. 分组框1 runs
// from 13 to 200, which becomes 20 to 300, width 280; scaling 187 alone gives 280.5, rounded to
// 281, and the box would end at 301.
TEST(ControlTableTest, ScaledRectsKeepTheirEdgesTogether) {
  // At 96 DPI every rect is the table's own.
  for (const ControlRow& row : MainWindowControls()) {
    const ControlRect rect = ClientRect(row);
    const ControlRect same = ScaleForDpi(rect, 96);
    EXPECT_EQ(same.x, rect.x);
    EXPECT_EQ(same.y, rect.y);
    EXPECT_EQ(same.w, rect.w);
    EXPECT_EQ(same.h, rect.h);
  }
  // 标签29 "/" sits between 编辑框_HP and 编辑框_HPMAX; at 150 % they still touch.
  for (int dpi : {120, 144, 168, 192}) {
    const ControlRect left = ScaleForDpi(ClientRect(*FindControl(L"编辑框_HP")), dpi);
    const ControlRect slash = ScaleForDpi(ClientRect(*FindControl(L"标签29")), dpi);
    const ControlRect right = ScaleForDpi(ClientRect(*FindControl(L"编辑框_HPMAX")), dpi);
    // The two rects share this edge at 96 DPI, and the same number rounds the same way in both,
    // leaving neither gap nor overlap.
    EXPECT_EQ(left.x + left.w, slash.x) << dpi;
    EXPECT_EQ(slash.x + slash.w, right.x) << dpi;
  }
  const ControlRect tab = ScaleForDpi(ClientRect(*FindControl(L"选择夹1")), 144);
  EXPECT_EQ(tab.w, 660);
  EXPECT_EQ(tab.h, 600);
  const ControlRect group = ScaleForDpi(ClientRect(*FindControl(L"分组框1")), 144);
  EXPECT_EQ(group.x, 20);   // 13 x 1.5 = 19.5
  EXPECT_EQ(group.w, 280);  // (13 + 187) x 1.5 = 300, less 20
}

}  // namespace
}  // namespace ravelin
