#include "teleport/teleport.h"

#include <gtest/gtest.h>

#include "tests/support/fake_process_port.h"
#include "tests/support/scripted_prompt.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

using testing::FakeProcessPort;
using testing::ScriptedPrompt;
using testing::Transfer;

constexpr std::wstring_view kNotMoved = L"丫的！你杵在这干嘛，难道你就不会动一动。WO,记你妹夫啊";
constexpr std::wstring_view kOtherMap =
    L"對不起，您所要傳送的地點無法到達。本功能不支持跨地圖傳送！！！！！！";
constexpr std::wstring_view kAlreadyThere =
    L"丫的，你压根就没动，传你妹啊!!!还是先去转转吧！別逼我罷工！！！！";
constexpr std::wstring_view kNotAPlace = L"这坐标缺胳膊少腿的，让我往哪传啊？先去记个正经坐标吧！";
constexpr std::wstring_view kGameChanged = L"趁你犹豫的功夫，游戏已经换了一个，这次不传了！";
constexpr std::wstring_view kMapChanged = L"趁你犹豫的功夫，你已经换了地图，这次不传了！";

TEST(LocationTextTest, SplitsAtTheSpaceBeforeTheCoordinates) {
  const struct {
    std::wstring_view text, name, coordinates;
  } cases[] = {
      {L"无名村 125,87", L"无名村", L"125,87"},
      {L" ", L"", L""},
      {L" 125,87", L"", L"125,87"},
      {L"无名村", L"无名村", L""},
      {L"", L"", L""},
      {L"比奇 城 1,2", L"比奇 城", L"1,2"},
  };
  for (const auto& c : cases) {
    const LocationParts parts = SplitLocationText(c.text);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.coordinates, c.coordinates);
  }
}

TEST(LocationTextTest, CoordinatesAreTwoWholeNumbersReadWhole) {
  const struct {
    std::wstring_view text;
    bool valid;
    int32_t x, y;
  } cases[] = {
      {L"125,87", true, 125, 87},
      {L"9,120", true, 9, 120},
      {L"1234,5678", true, 1234, 5678},
      {L"-3,-12", true, -3, -12},
      {L"0,0", true, 0, 0},
      {L"007,08", true, 7, 8},
      {L"2147483647,-2147483641", true, 2147483647, -2147483641},
      {L"", false, 0, 0},
      {L",", false, 0, 0},
      {L"12,", false, 0, 0},
      {L",5", false, 0, 0},
      {L"1.5,2", false, 0, 0},
      {L"a,b", false, 0, 0},
      {L"12 ,5", false, 0, 0},
      {L"1,2,3", false, 0, 0},
      {L"+1,2", false, 0, 0},
      {L"-,2", false, 0, 0},
      {L"125，87", false, 0, 0},  // full-width comma
      {L"2147483648,0", false, 0, 0},
      {L"0,-2147483642", false, 0, 0},  // its stored value would not fit
      {L"99999999999999999999,1", false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseCoordinates(c.text);
    const std::string shown(c.text.begin(), c.text.end());
    ASSERT_EQ(parsed.has_value(), c.valid) << shown;
    if (!parsed) continue;
    EXPECT_EQ(parsed->x, c.x) << shown;
    EXPECT_EQ(parsed->y, c.y) << shown;
  }
}

class TeleportTest : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 77;
  void SetUp() override {
    port.AddProcess(kGame);
    Attach();
    SetMap(1, 1);  // 无名村
    BindTeleport(form, access, prompt);
  }
  void SetPlaces(std::initializer_list<std::wstring_view> places, int selected,
                 std::wstring_view current) {
    form.DeleteAllItems(L"列表框1");
    for (auto place : places) form.AddItem(L"列表框1", place);
    form.SetSelection(L"列表框1", selected);
    form.SetText(L"标签28", current);
  }
  std::vector<std::wstring> Items() const {
    std::vector<std::wstring> items;
    for (int i = 0; i < form.ItemCount(L"列表框1"); ++i)
      items.push_back(form.ItemText(L"列表框1", i));
    return items;
  }
  // Each write as its address and the 32-bit values it carries.
  std::vector<std::pair<uint32_t, std::vector<int32_t>>> Writes() const {
    std::vector<std::pair<uint32_t, std::vector<int32_t>>> writes;
    for (const Transfer& t : port.Writes()) {
      std::vector<int32_t> values;
      for (size_t i = 0; i + 4 <= t.bytes.size(); i += 4) {
        values.push_back(static_cast<int32_t>(t.bytes[i] | (t.bytes[i + 1] << 8) |
                                              (t.bytes[i + 2] << 16) |
                                              (static_cast<uint32_t>(t.bytes[i + 3]) << 24)));
      }
      writes.emplace_back(t.address, values);
    }
    return writes;
  }
  void SetMap(int32_t group, int32_t number) {
    port.PokeInt32(kGame, 0x572150, group);
    port.PokeInt32(kGame, 0x572154, number);
  }

  FakeProcessPort port;
  GameAttachment attached;
  GameAccess access{port, attached};
  void Attach(int32_t pid = kGame) { testing::AttachTo(attached, port, pid); }
  HeadlessForm form;
  ScriptedPrompt prompt;
};

TEST_F(TeleportTest, RecordAddsTheCurrentPlaceUnlessItIsTheSelectedOne) {
  SetPlaces({}, -1, L"无名村 120,87");
  form.Click(L"按钮_记录");
  EXPECT_EQ(Items(), std::vector<std::wstring>{L"无名村 120,87"});
  EXPECT_EQ(form.Selection(L"列表框1"), 0);
  EXPECT_TRUE(prompt.Boxes().empty());

  form.Click(L"按钮_记录");  // not moved: the new item is the selection
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(prompt.Boxes()[0].caption, L"信息：");
  EXPECT_EQ(prompt.Boxes()[0].text, kNotMoved);
  EXPECT_EQ(prompt.Boxes()[0].buttons, PromptButtons::kOk);
  EXPECT_EQ(Items().size(), 1u);

  form.SetText(L"标签28", L"无名村 121,87");
  form.Click(L"按钮_记录");
  form.SetSelection(L"列表框1", 1);
  form.SetText(L"标签28", L"无名村 120,87");
  form.Click(L"按钮_记录");  // the same place again, another item selected
  EXPECT_EQ(Items(),
            (std::vector<std::wstring>{L"无名村 120,87", L"无名村 121,87", L"无名村 120,87"}));
  EXPECT_EQ(form.Selection(L"列表框1"), 2);
  EXPECT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_TRUE(port.Writes().empty());
}

TEST_F(TeleportTest, DeleteRemovesTheSelectionAndLeavesNoneSelected) {
  SetPlaces({L"无名村 1,2", L"无名村 3,4"}, -1, L"无名村 5,6");
  form.Click(L"按钮_删除");
  EXPECT_EQ(Items().size(), 2u);
  form.SetSelection(L"列表框1", 0);
  form.Click(L"按钮_删除");
  EXPECT_EQ(Items(), std::vector<std::wstring>{L"无名村 3,4"});
  EXPECT_EQ(form.Selection(L"列表框1"), -1);
  EXPECT_TRUE(prompt.Boxes().empty());
}

TEST_F(TeleportTest, RefusalsComeInTheirOrderAndWriteNothing) {
  const struct {
    std::wstring_view entry, current;
    int32_t group, number;  // the map the game is on
    std::wstring_view message;
  } cases[] = {
      // Cross-map even on equal coordinates.
      {L"无名村 125,87", L"村外树林 125,87", 1, 2, kOtherMap},
      {L"无名村 125,87", L"村外树林 1,2", 1, 2, kOtherMap},
      // The label lags behind the game, or keeps its text on a map the
      // table does not hold: the game's map decides.
      {L"无名村 125,87", L"无名村 207,207", 1, 2, kOtherMap},
      {L"无名村 125,87", L"无名村 207,207", 99, 1, kOtherMap},
      {L"无名村 125,87", L" ", 99, 1, kOtherMap},
      {L"无名村 125,87", L"无名村 125,87", 1, 1, kAlreadyThere},
      // No name is no map's name.
      {L" ", L" ", 99, 1, kOtherMap},
      {L" 125,87", L" 120,87", 1, 1, kOtherMap},
      {L"无名村", L"无名村 120,87", 1, 1, kNotAPlace},  // no space: no coordinates
      {L"无名村 abc", L"无名村 120,87", 1, 1, kNotAPlace},
      {L"无名村 12,3,4", L"无名村 120,87", 1, 1, kNotAPlace},
      {L"无名村 1.5,2", L"无名村 120,87", 1, 1, kNotAPlace},
      {L"无名村 125,87", L"无名村 ?,?", 1, 1, kNotAPlace},
  };
  for (const auto& c : cases) {
    const std::string shown(c.entry.begin(), c.entry.end());
    SetMap(c.group, c.number);
    SetPlaces({L"无名村 9,9", c.entry}, 1, c.current);
    prompt.Clear();
    prompt.AnswerQuestionsWith(PromptAnswer::kYes);
    form.Click(L"按钮_传送");
    ASSERT_EQ(prompt.Boxes().size(), 1u) << shown;
    EXPECT_EQ(prompt.Boxes()[0].caption, L"信息：") << shown;
    EXPECT_EQ(prompt.Boxes()[0].text, c.message) << shown;
    EXPECT_EQ(prompt.Boxes()[0].buttons, PromptButtons::kOk) << shown;
    EXPECT_EQ(Items().size(), 2u);
    EXPECT_TRUE(port.Writes().empty()) << shown;
  }
}

TEST_F(TeleportTest, YesWritesTheTargetLessSevenNoWritesNothing) {
  SetPlaces({L"无名村 125,87"}, 0, L"无名村 120,87");
  prompt.Answer(PromptAnswer::kNo);
  form.Click(L"按钮_传送");
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(prompt.Boxes()[0].caption, L"開始傳送：");
  EXPECT_EQ(prompt.Boxes()[0].buttons, PromptButtons::kYesNo);
  EXPECT_EQ(prompt.Boxes()[0].text,
            L"各位旅客请注意，本次航班即将到达目的地：无名村 125，87 "
            L"欢迎下次乘坐，谢谢！祝您旅途愉快，再见！！！您确定要传送吗？");
  EXPECT_TRUE(port.Writes().empty());

  const struct {
    std::wstring_view entry;
    int32_t x, y;
  } cases[] = {
      {L"无名村 125,87", 118, 80},
      {L"无名村 9,120", 2, 113},
      {L"无名村 1234,5678", 1227, 5671},
      {L"无名村 -3,-12", -10, -19},
  };
  for (const auto& c : cases) {
    SetPlaces({c.entry}, 0, L"无名村 120,88");
    port.ClearTransfers();
    prompt.Answer(PromptAnswer::kYes);
    form.Click(L"按钮_传送");
    // x and y side by side in one transfer: the game never sees half a move.
    const std::vector<std::pair<uint32_t, std::vector<int32_t>>> expected = {
        {0x5721FC, {c.x, c.y}}};
    EXPECT_EQ(Writes(), expected);
    EXPECT_EQ(port.OpenCount(), 0u);
  }
  EXPECT_EQ(port.PeekInt32(kGame, 0x5721FC), -10);
}

TEST_F(TeleportTest, WithNoSelectionTeleportDoesNothing) {
  SetPlaces({L"无名村 125,87"}, -1, L"无名村 120,87");
  form.Click(L"按钮_传送");
  EXPECT_TRUE(prompt.Boxes().empty());
  EXPECT_TRUE(port.Transfers().empty());
}

// "海滩" names two maps: an entry recorded on one is refused on the other.
// An entry recorded while the label still named the map left behind goes by
// its name, where the name is one map's.
TEST_F(TeleportTest, TheSameMapIsTheSameGroupAndNumber) {
  SetMap(34, 1);
  SetPlaces({}, -1, L"海滩 10,10");
  form.Click(L"按钮_记录");
  SetMap(35, 2);
  form.SetText(L"标签28", L"海滩 20,20");
  form.Click(L"按钮_记录");  // the label is right: this entry is on (35, 2)
  form.SetText(L"标签28", L"无名村 5,5");
  form.Click(L"按钮_记录");  // the label lags behind the game: by name only
  SetMap(34, 1);
  form.SetText(L"标签28", L"海滩 30,30");
  prompt.AnswerQuestionsWith(PromptAnswer::kNo);
  const struct {
    int entry;
    std::wstring_view shown;
  } cases[] = {{0, L"開始傳送："}, {1, L"信息："}, {2, L"信息："}};
  for (const auto& c : cases) {
    prompt.Clear();
    form.SetSelection(L"列表框1", c.entry);
    form.Click(L"按钮_传送");
    ASSERT_EQ(prompt.Boxes().size(), 1u);
    EXPECT_EQ(prompt.Boxes()[0].caption, c.shown) << c.entry;
  }
  EXPECT_EQ(prompt.Boxes()[0].text, kOtherMap);
  // Without a pair an entry goes by its name where that names one map only.
  const struct {
    std::wstring_view entry, current;
    int32_t group, number;
    std::wstring_view shown;
  } unpaired[] = {
      {L"无名村 1,1", L"无名村 30,30", 1, 1, L"開始傳送："},
      {L"无名村 1,1", L"海滩 30,30", 1, 1, L"開始傳送："},  // the label lags behind
      {L"无名村 1,1", L"无名村 30,30", 34, 1, L"信息："},
      // Recorded on a map the table lacks, under the label's stale "海滩"
      // from (34, 1): not a place on (35, 2), nor anywhere.
      {L"海滩 1,1", L"海滩 30,30", 35, 2, L"信息："},
      {L"海滩 1,1", L"海滩 30,30", 34, 1, L"信息："},
      {L"海滩 1,1", L"海滩 30,30", 99, 1, L"信息："},
      {L"别处 1,1", L"别处 30,30", 99, 1, L"信息："},
  };
  for (const auto& c : unpaired) {
    SetMap(c.group, c.number);
    SetPlaces({c.entry}, 0, c.current);
    prompt.Clear();
    form.Click(L"按钮_传送");
    ASSERT_EQ(prompt.Boxes().size(), 1u);
    EXPECT_EQ(prompt.Boxes()[0].caption, c.shown) << (&c - unpaired);
  }
  EXPECT_TRUE(port.Writes().empty());
}

// The game runs on while the question is open: after Yes the game and its
// map are checked again, and nothing is written when either changed.
TEST_F(TeleportTest, AfterYesTheGameAndItsMapAreCheckedAgain) {
  const struct {
    std::function<void()> meanwhile;
    std::wstring_view told;
  } cases[] = {
      {[this] { SetMap(1, 2); }, kMapChanged},
      {[this] { Attach(); }, kGameChanged},
      {[this] { Attach(-1); }, kGameChanged},
  };
  for (const auto& c : cases) {
    Attach();
    SetMap(1, 1);
    SetPlaces({}, -1, L"无名村 125,87");
    form.Click(L"按钮_记录");
    form.SetText(L"标签28", L"无名村 120,87");
    prompt.Clear();
    prompt.Answer(PromptAnswer::kYes);
    prompt.WhileNextIsOpen(c.meanwhile);
    form.Click(L"按钮_传送");
    ASSERT_EQ(prompt.Boxes().size(), 2u);
    EXPECT_EQ(prompt.Boxes()[1].text, c.told);
    EXPECT_TRUE(port.Writes().empty());
  }
}

}  // namespace
}  // namespace ravelin
