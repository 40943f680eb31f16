// The driver's control work against real Win32 controls in a second process:
// this program starts itself with "--fixture", which builds a small window
// of control-table controls, ids as the trainer's view gives them, and logs
// every notification into its title, where the driver reads it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/windows/driver.h"
#include "ui/control_names.h"

namespace ravelin::e2e {
namespace {

// ---- The fixture window (runs in the child process) ----

struct FixtureControl {
  // Key into the control table: the id, caption and rectangle are all looked up from it, so it has
  // to match a row there.
  const wchar_t* name;
  const wchar_t* windowClass;
  DWORD style;
};

// WS_GROUP on 单选框_高 opens the radio group and the one on the combo box closes it. Clicking one
// radio button clears the others up to that boundary, so the order of rows matters here.
const FixtureControl kFixtureControls[] = {
    {L"选择夹1", WC_TABCONTROLW, WS_CLIPSIBLINGS},
    {L"编辑框_经验倍数1", L"EDIT", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
    {L"编辑框1", L"EDIT", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
    {L"选择框_HP保护", L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP},
    {L"单选框_高", L"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP},
    {L"单选框_低", L"BUTTON", BS_AUTORADIOBUTTON},
    {L"组合框_道具栏", WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP},
    {L"列表框1", WC_LISTBOXW, LBS_NOTIFY | WS_BORDER},
    {L"滑块条1", TRACKBAR_CLASSW, TBS_HORZ},
    {L"按钮_传送", L"BUTTON", BS_PUSHBUTTON},
};

// Grows for the life of the child process and is never cut, because the test side remembers how
// far it has read as an offset.
std::wstring gLog;

// The title is set before the handler returns, so an action that has been handled already has its
// entry visible to the driver. The closing semicolon separates entries and lets a test match the
// last one whole.
void Log(const std::wstring& entry, HWND window) {
  gLog += entry + L";";
  SetWindowTextW(window, gLog.c_str());
}

std::wstring NameOf(HWND control) {
  const ControlRow* row = ControlOfId(GetDlgCtrlID(control));
  return row ? std::wstring(row->name) : L"?";
}

LRESULT CALLBACK FixtureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      HWND control = reinterpret_cast<HWND>(lParam);
      const std::wstring name = NameOf(control);
      // Notification codes are numbered per control class; the combo box and list box share the
      // value 1 for a changed selection, so one case serves both.
      switch (HIWORD(wParam)) {
        case EN_CHANGE: {
          wchar_t text[64] = L"";
          GetWindowTextW(control, text, 64);
          Log(L"change:" + name + L"=" + text, window);
          break;
        }
        case EN_KILLFOCUS:
          Log(L"killfocus:" + name, window);
          break;
        case BN_CLICKED:
          // Logged before the box opens, since MessageBoxW holds this handler until somebody
          // answers.
          Log(L"click:" + name, window);
          if (name == L"按钮_传送") {
            // Every second box shows an icon, so the driver can tell.
            static int shown = 0;
            // The count starts at 0, so the first box has no icon, the second has one, the third
            // none.
            const UINT icon = shown++ % 2 ? MB_ICONQUESTION : 0;
            const int answer = MessageBoxW(nullptr, L"您确定要传送吗？", L"開始傳送：",
                                           MB_YESNO | MB_TASKMODAL | icon);
            Log(L"answer:" + std::to_wstring(answer), window);
          }
          break;
        case CBN_SELCHANGE:  // == LBN_SELCHANGE
          // The two classes need different messages to report their index, so the name decides
          // which one is sent.
          Log(L"select:" + name + L"=" +
                  std::to_wstring(SendMessageW(
                      control, name == L"列表框1" ? LB_GETCURSEL : CB_GETCURSEL, 0, 0)),
              window);
          break;
      }
      return 0;
    }
    case WM_HSCROLL:
      // A drag sends several scroll codes; logging just the end gives one entry per slide. The
      // position is asked of the control because wParam carries it only for the thumb codes.
      if (LOWORD(wParam) == TB_ENDTRACK) {
        Log(L"slide:" +
                std::to_wstring(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)),
            window);
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Sent after the tab has switched, so TCM_GETCURSEL already gives the new page.
      if (header->code == TCN_SELCHANGE) {
        Log(L"page:" + std::to_wstring(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)),
            window);
      }
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int RunFixture() {
  // Registers the tab and trackbar classes; without them CreateWindowExW could not create those
  // controls.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_TAB_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&init);
  WNDCLASSW wc{};
  wc.lpfnWndProc = FixtureProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"RavelinDriverFixture";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 460, 460,
                              nullptr, nullptr, wc.hInstance, nullptr);
  for (const FixtureControl& fixture : kFixtureControls) {
    const ControlRect rect = ClientRect(*FindControl(fixture.name));
    const int id = ControlIdOf(fixture.name);
    // The menu argument carries the id of a child window, which is how the driver finds it. A
    // combo box's height includes its dropped list, hence 200 in place of the table's height.
    HWND control =
        CreateWindowExW(0, fixture.windowClass, FindControl(fixture.name)->text.data(),
                        WS_CHILD | WS_VISIBLE | fixture.style, rect.x, rect.y, rect.w,
                        fixture.windowClass == std::wstring(WC_COMBOBOXW) ? 200 : rect.h, main,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), wc.hInstance, nullptr);
    // Wrapping the constant in a wstring compares characters; two literals with equal text may
    // have different addresses.
    if (fixture.windowClass == std::wstring(WC_TABCONTROLW)) {
      for (size_t i = 0; i < TabCaptions().size(); ++i) {
        // A copy, because pszText wants a writable, null-terminated buffer. The tab control keeps
        // its own copy of the caption.
        std::wstring caption(TabCaptions()[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(control, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
      }
    } else if (fixture.windowClass == std::wstring(WC_COMBOBOXW)) {
      for (std::wstring_view slot : SlotNames()) {
        SendMessageW(control, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(std::wstring(slot).c_str()));
      }
    } else if (fixture.windowClass == std::wstring(WC_LISTBOXW)) {
      SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"无名村 120,87"));
      SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"无名村 9,120"));
    } else if (fixture.windowClass == std::wstring(TRACKBAR_CLASSW)) {
      // The low word is the minimum and the high word the maximum: positions run from 1 to 17.
      SendMessageW(control, TBM_SETRANGE, TRUE, MAKELPARAM(1, 17));
      SendMessageW(control, TBM_SETPOS, TRUE, 1);
    }
  }
  // Shown last, so a driver waiting for a visible window finds it with its controls already
  // filled.
  ShowWindow(main, SW_SHOW);
  MSG msg;
  // Stops on 0, which is WM_QUIT, and on -1, which is an error.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

// ---- The tests (run in the test process) ----

std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// One child process serves the whole suite, so text, checks and selections left by one test are
// still there in the next.
class DriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    fixture_ = new Trainer;
    ASSERT_TRUE(fixture_->Start(*folder_, OwnPath(), L"--fixture"));
  }
  static void TearDownTestSuite() {
    // The trainer goes first: it ends the child, whose program file lies in the folder and cannot
    // be deleted while it runs.
    delete fixture_;
    delete folder_;
  }
  // The log entries since the last call.
  static std::wstring NewLog() {
    const std::wstring log = fixture_->Title();
    // Clamped because substr throws when the start lies past the end. With 10 characters seen and
    // a title of 26, the last 16 are returned.
    std::wstring fresh = log.substr(std::min(seen_, log.size()));
    seen_ = log.size();
    return fresh;
  }

  static ScratchFolder* folder_;
  static Trainer* fixture_;
  static size_t seen_;
};
ScratchFolder* DriverTest::folder_ = nullptr;
Trainer* DriverTest::fixture_ = nullptr;
size_t DriverTest::seen_ = 0;

TEST_F(DriverTest, FindsControlsByTheirTableNames) {
  for (const FixtureControl& control : kFixtureControls) {
    EXPECT_NE(fixture_->Control(control.name), nullptr) << "missing";
  }
  EXPECT_EQ(fixture_->Control(L"编辑框_等级"), nullptr);  // not in the fixture
  EXPECT_EQ(fixture_->Text(L"按钮_传送"), L"传送坐标");
}

TEST_F(DriverTest, TypesSetsTextAndMovesTheFocus) {
  // Drops whatever earlier tests logged, so the exact comparisons below start from nothing.
  NewLog();
  ASSERT_TRUE(fixture_->Type(L"编辑框_经验倍数1", L"12"));
  EXPECT_EQ(fixture_->Text(L"编辑框_经验倍数1"), L"112");  // typed after the initial "1"
  // One WM_CHAR per key means one change per key, whereas WM_SETTEXT below gives a single change.
  EXPECT_EQ(NewLog(), L"change:编辑框_经验倍数1=11;change:编辑框_经验倍数1=112;");
  ASSERT_TRUE(fixture_->SetText(L"编辑框1", L"99.5"));
  EXPECT_EQ(NewLog(), L"change:编辑框1=99.5;");
  ASSERT_TRUE(fixture_->Focus(L"编辑框_经验倍数1"));
  ASSERT_TRUE(fixture_->Focus(L"编辑框1"));
  // A search, not an equality, because the first Focus may itself log a focus loss from another
  // edit box.
  EXPECT_NE(NewLog().find(L"killfocus:编辑框_经验倍数1;"), std::wstring::npos);
}

TEST_F(DriverTest, ClicksPicksSlidesAndSwitchesPages) {
  // A click takes the focus as a user's does; start away from the edit boxes.
  ASSERT_TRUE(fixture_->Focus(L"选择框_HP保护"));
  NewLog();
  ASSERT_TRUE(fixture_->Click(L"选择框_HP保护"));
  EXPECT_TRUE(fixture_->Checked(L"选择框_HP保护"));
  ASSERT_TRUE(fixture_->Click(L"单选框_高"));
  ASSERT_TRUE(fixture_->Click(L"单选框_低"));
  EXPECT_FALSE(fixture_->Checked(L"单选框_高"));
  EXPECT_TRUE(fixture_->Checked(L"单选框_低"));
  // The button cleared by its neighbour sends no click, so three clicks leave three entries.
  EXPECT_EQ(NewLog(), L"click:选择框_HP保护;click:单选框_高;click:单选框_低;");

  ASSERT_TRUE(fixture_->Pick(L"组合框_道具栏", 15));
  EXPECT_EQ(fixture_->Selection(L"组合框_道具栏"), 15);
  ASSERT_TRUE(fixture_->Pick(L"列表框1", 1));
  EXPECT_EQ(fixture_->Selection(L"列表框1"), 1);
  EXPECT_EQ(NewLog(), L"select:组合框_道具栏=15;select:列表框1=1;");
  const auto slots = fixture_->Items(L"组合框_道具栏");
  ASSERT_EQ(slots.size(), 36u);
  // Indexes count from 0 with six slots to a row: 15 = 2 * 6 + 3, the third row's fourth slot.
  EXPECT_EQ(slots[15], L"第3行第4个");
  EXPECT_EQ(fixture_->Items(L"列表框1"),
            (std::vector<std::wstring>{L"无名村 120,87", L"无名村 9,120"}));

  ASSERT_TRUE(fixture_->Slide(L"滑块条1", 9));
  EXPECT_EQ(fixture_->Position(L"滑块条1"), 9);
  EXPECT_EQ(NewLog(), L"slide:9;");

  ASSERT_TRUE(fixture_->ShowPage(2));
  EXPECT_EQ(fixture_->Page(), 2);
  EXPECT_EQ(NewLog(), L"page:2;");
  ASSERT_TRUE(fixture_->ShowPage(0));
  NewLog();

  EXPECT_TRUE(fixture_->Enabled(L"按钮_传送"));
}

TEST_F(DriverTest, FindsAndAnswersMessageBoxes) {
  NewLog();
  // The order is tied to the fixture's icon count: IDNO answers the first box, without an icon,
  // and IDYES the second, with one. Another click on this button earlier in the suite would shift
  // that.
  for (int answer : {IDNO, IDYES}) {
    ASSERT_TRUE(fixture_->Click(L"按钮_传送"));  // returns while the box is up
    const auto box = fixture_->WaitForMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, L"開始傳送：");
    EXPECT_EQ(box->text, L"您确定要传送吗？");
    EXPECT_TRUE(box->hasYes);
    EXPECT_TRUE(box->hasNo);
    EXPECT_EQ(box->hasIcon, answer == IDYES);
    ASSERT_TRUE(fixture_->AnswerMessageBox(*box, answer));
    // The box disappears before the handler logs its result, so the title has to be polled.
    EXPECT_TRUE(WaitUntil(
        [&] { return fixture_->Title().ends_with(L"answer:" + std::to_wstring(answer) + L";"); }));
  }
  EXPECT_FALSE(fixture_->FindMessageBox().has_value());
}

}  // namespace
}  // namespace ravelin::e2e

int main(int argc, char** argv) {
  // Checked before GoogleTest starts, so the child runs the window instead of the tests and does
  // not start a child of its own.
  if (argc > 1 && std::string(argv[1]) == "--fixture") return ravelin::e2e::RunFixture();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
