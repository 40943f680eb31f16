// The Win32 view against real controls: the frame, the table's geometry, and
// the control model's rules (the same ones the headless view keeps). The
// Windows tier runs it twice: at 96 DPI, and with RAVELIN_TEST_DPI=144 in a
// bed whose LogPixels is 144 (at_dpi.sh), where every pixel count of the
// table is expected scaled by 1.5.
#include "ui/win32_form_view.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/byte_input_cases.h"
#include "tests/windows/deadline.h"
#include "ui/control_names.h"
#include "ui/control_table.h"
#include "ui/threads.h"

namespace ravelin {
namespace {

// The DPI this run expects the window at.
int TestDpi() {
  const char* value = std::getenv("RAVELIN_TEST_DPI");
  return value && std::atoi(value) > 0 ? std::atoi(value) : kDesignDpi;
}
// A 96-DPI pixel count at the DPI of this run.
int Px(int pixels96) {
  return ScaleForDpi(pixels96, TestDpi());
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

class FormViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<Win32FormView>(GetModuleHandleW(nullptr), nullptr, false);
    ASSERT_NE(view->Window(), nullptr);
    ShowWindow(view->Window(), SW_SHOW);
    Pump();
  }
  void TearDown() override {
    view.reset();
    Pump();
  }
  HWND Control(std::wstring_view name) { return view->Control(name); }
  // Types as the keyboard does: one WM_CHAR per key, through the subclass.
  void Type(std::wstring_view name, std::wstring_view keys) {
    for (wchar_t key : keys) SendMessageW(Control(name), WM_CHAR, key, 1);
  }
  int CountChanges(std::wstring_view name) {
    auto count = std::make_shared<int>(0);
    view->On(name, FormEvent::kContentChanged, [count] { ++*count; });
    counts.push_back(count);
    return static_cast<int>(counts.size()) - 1;
  }

  std::unique_ptr<Win32FormView> view;
  std::vector<std::shared_ptr<int>> counts;
};

TEST_F(FormViewTest, FrameIsFixedCentredWithMinimizeAndClose) {
  ASSERT_EQ(view->Dpi(), TestDpi());
  RECT client;
  GetClientRect(view->Window(), &client);
  EXPECT_EQ(client.right, Px(440));
  EXPECT_EQ(client.bottom, Px(424));
  const LONG style = GetWindowLongW(view->Window(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(GetWindowLongW(view->Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT outer;
  GetWindowRect(view->Window(), &outer);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_LE(std::abs(outer.left + outer.right - screenWidth), 1);
  EXPECT_LE(std::abs(outer.top + outer.bottom - screenHeight), 1);
  std::printf("outer frame %ld x %ld\n", outer.right - outer.left, outer.bottom - outer.top);
}

TEST_F(FormViewTest, ControlsSitWhereTheTableSays) {
  for (const ControlRow& row : MainWindowControls()) {
    HWND hwnd = Control(row.name);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetDlgCtrlID(hwnd), ControlIdOf(row.name));
    EXPECT_EQ(GetParent(hwnd), view->Window());
    RECT rect;
    GetWindowRect(hwnd, &rect);
    MapWindowPoints(nullptr, view->Window(), reinterpret_cast<POINT*>(&rect), 2);
    const ControlRect expected = ScaleForDpi(ClientRect(row), TestDpi());
    EXPECT_EQ(rect.left, expected.x) << GetDlgCtrlID(hwnd);
    EXPECT_EQ(rect.top, expected.y) << GetDlgCtrlID(hwnd);
    EXPECT_EQ(rect.right - rect.left, expected.w) << GetDlgCtrlID(hwnd);
    // A closed drop-down list is as tall as its font lets it be.
    const int slack = row.kind == ControlKind::kDropList ? Px(3) : 0;
    EXPECT_NEAR(rect.bottom - rect.top, expected.h, slack) << GetDlgCtrlID(hwnd);
  }
}

TEST_F(FormViewTest, FontsAreBoldGb2312CharacterHeights) {
  const struct {
    std::wstring_view control;
    LONG height;
    std::wstring_view face;
  } cases[] = {
      {L"选择框_HP保护", 12, L"楷体"}, {L"编辑框_等级", 14, L"楷体"},
      {L"标签31", 20, L"楷体"},        {L"编辑框_关于本修改器", 12, L"宋体"},
      {L"标签8", 12, L"楷体"},         {L"组合框_道具栏", 14, L"楷体"},
  };
  HDC dc = GetDC(view->Window());
  for (const auto& c : cases) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(Control(c.control), WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    ASSERT_TRUE(GetObjectW(font, sizeof logFont, &logFont));
    EXPECT_EQ(logFont.lfHeight, -Px(c.height));
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(logFont.lfCharSet, GB2312_CHARSET);
    EXPECT_EQ(std::wstring_view(logFont.lfFaceName), c.face);
    // The font drawn with has that character height (cell less leading).
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    // (The rasterizer may round a small size up by a pixel: 13 for 12 at 96 DPI.)
    EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, Px(c.height), 1)
        << GetDlgCtrlID(Control(c.control));
  }
  ReleaseDC(view->Window(), dc);
}

// Every caption fits its control at this DPI: labels, check boxes and radio
// buttons (after the skin's box and gap), buttons (after their text margins),
// group box captions and the tab captions, in width and in line height. A
// pixel of slack covers the side bearing of a closing full-width colon.
// One text is wider than the table makes its control at any DPI (also at
// 96): "联系我：", four CJK characters in 43 pixels.
TEST_F(FormViewTest, NoTextIsClipped) {
  const std::wstring_view tooWideByTable[] = {L"标签56"};
  HDC dc = GetDC(view->Window());
  const auto extent = [&](HWND hwnd, std::wstring_view text) {
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    return SIZE{size.cx, metrics.tmHeight};
  };
  for (const ControlRow& row : MainWindowControls()) {
    if (row.text.empty() || row.kind == ControlKind::kEdit) continue;
    if (std::find(std::begin(tooWideByTable), std::end(tooWideByTable), row.name) !=
        std::end(tooWideByTable))
      continue;
    HWND hwnd = Control(row.name);
    RECT client;
    GetClientRect(hwnd, &client);
    int room = client.right;
    if (row.kind == ControlKind::kCheckBox || row.kind == ControlKind::kRadio) room -= Px(13 + 4);
    if (row.kind == ControlKind::kButton) room -= 2 * Px(4);
    if (row.kind == ControlKind::kGroupBox) room -= 2 * Px(8 + 4);
    const SIZE text = extent(hwnd, row.text.substr(0, row.text.find_last_not_of(L' ') + 1));
    EXPECT_LE(text.cx, room + 1) << GetDlgCtrlID(hwnd) << " is " << client.right << " wide";
    if (row.kind == ControlKind::kHyperlink) {
      std::printf("contact line: %ld of %d pixels\n", text.cx, room);
    }
    EXPECT_LE(text.cy, client.bottom) << GetDlgCtrlID(hwnd) << " is " << client.bottom << " tall";
  }
  HWND tab = Control(L"选择夹1");
  for (size_t page = 0; page < TabCaptions().size(); ++page) {
    RECT item{};
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, page, reinterpret_cast<LPARAM>(&item)));
    const SIZE text = extent(tab, TabCaptions()[page]);
    EXPECT_LE(text.cx, item.right - item.left) << page;
    EXPECT_LE(text.cy, item.bottom - item.top) << page;
    // The captions stay in the strip above the pages' first row.
    EXPECT_LE(item.bottom, Px(31)) << page;
  }
  ReleaseDC(view->Window(), dc);
}

// WM_DPICHANGED lays everything out again for the new DPI, at the rectangle
// Windows suggests; and back.
TEST_F(FormViewTest, DpiChangeLaysTheWindowOutAgain) {
  const int other = TestDpi() == 192 ? 96 : 192;
  const auto relayout = [&](int dpi) {
    RECT suggested{10, 20, 10 + ScaleForDpi(446, dpi), 20 + ScaleForDpi(452, dpi)};
    SendMessageW(view->Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    Pump();
    RECT outer;
    GetWindowRect(view->Window(), &outer);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_EQ(outer.right - outer.left, suggested.right - suggested.left);
    EXPECT_EQ(view->Dpi(), dpi);
    for (std::wstring_view name : {L"选择夹1", L"编辑框_HPMAX", L"标签_经验", L"滑块条1"}) {
      RECT rect;
      GetWindowRect(Control(name), &rect);
      MapWindowPoints(nullptr, view->Window(), reinterpret_cast<POINT*>(&rect), 2);
      const ControlRect expected = ScaleForDpi(ClientRect(*FindControl(name)), dpi);
      EXPECT_EQ(rect.left, expected.x) << dpi;
      EXPECT_EQ(rect.top, expected.y) << dpi;
      EXPECT_EQ(rect.right - rect.left, expected.w) << dpi;
      EXPECT_EQ(rect.bottom - rect.top, expected.h) << dpi;
    }
    auto font = reinterpret_cast<HFONT>(SendMessageW(Control(L"编辑框_等级"), WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    ASSERT_TRUE(GetObjectW(font, sizeof logFont, &logFont));
    EXPECT_EQ(logFont.lfHeight, -ScaleForDpi(14, dpi));
  };
  relayout(other);
  relayout(TestDpi());
}

TEST_F(FormViewTest, ColoursComeFromTheTable) {
  const struct {
    std::wstring_view control;
    UINT message;
    COLORREF back;
  } cases[] = {
      {L"编辑框_等级", WM_CTLCOLOREDIT, RGB(0x00, 0x60, 0xC0)},
      {L"标签29", WM_CTLCOLORSTATIC, RGB(0x80, 0x80, 0x00)},
      {L"标签46", WM_CTLCOLORSTATIC, RGB(0xC0, 0x60, 0x00)},
      {L"图片框5", WM_CTLCOLORSTATIC, RGB(0x00, 0x60, 0xC0)},
      {L"列表框1", WM_CTLCOLORLISTBOX, RGB(0xFF, 0xFF, 0xFF)},
  };
  HDC dc = GetDC(view->Window());
  for (const auto& c : cases) {
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(view->Window(), c.message, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(Control(c.control))));
    LOGBRUSH logBrush{};
    ASSERT_TRUE(GetObjectW(brush, sizeof logBrush, &logBrush));
    EXPECT_EQ(logBrush.lbColor, c.back);
  }
  SendMessageW(view->Window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(Control(L"标签_HP")));
  EXPECT_EQ(GetTextColor(dc), RGB(0xFF, 0, 0));
  ReleaseDC(view->Window(), dc);
}

TEST_F(FormViewTest, ProgramTextWriteRaisesContentChangedOnceAfterTheText) {
  std::vector<std::wstring> seen;
  view->On(L"编辑框_等级", FormEvent::kContentChanged,
           [&] { seen.push_back(view->Text(L"编辑框_等级")); });
  view->SetText(L"编辑框_等级", L"1000");
  view->SetText(L"编辑框_等级", L"1000");
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"1000", L"1000"}));
  view->SetText(L"标签_等级", L"77");
  EXPECT_EQ(view->Text(L"标签_等级"), L"77");
}

// A control's client area as it is on the screen.
std::vector<uint32_t> Pixels(HWND control) {
  RECT r{};
  GetClientRect(control, &r);
  std::vector<uint32_t> pixels(static_cast<size_t>(r.right) * static_cast<size_t>(r.bottom));
  HDC dc = GetDC(control);
  HDC copy = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
  HGDIOBJ old = SelectObject(copy, bitmap);
  BitBlt(copy, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(copy, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = r.right;
  info.bmiHeader.biHeight = -r.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  GetDIBits(copy, bitmap, 0, static_cast<UINT>(r.bottom), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(copy);
  ReleaseDC(control, dc);
  return pixels;
}

TEST_F(FormViewTest, LabelsShowANewTextAtOnceWithOnePaint) {
  const struct {
    std::wstring_view name;
    bool ownerDrawn;  // a gradient label, painted by the window's thread
  } cases[] = {{L"标签_等级", false},
               {L"标签_HP", false},
               {L"标签28", false},
               {L"标签8", true},
               {L"标签31", true}};
  for (const auto& c : cases) {
    const HWND label = Control(c.name);
    view->SetText(c.name, L"1");
    Pump();
    const std::vector<uint32_t> before = Pixels(label);
    view->SetText(c.name, L"无名村 12345,67890");
    if (c.ownerDrawn) {
      Pump();
    } else {
      // Painted within the text change, and nothing left for a second paint.
      EXPECT_FALSE(GetUpdateRect(label, nullptr, FALSE)) << c.name.data();
    }
    const std::vector<uint32_t> shown = Pixels(label);
    EXPECT_NE(shown, before) << c.name.data();
    // What a full repaint draws.
    RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(Pixels(label), shown) << c.name.data();
  }
}

TEST_F(FormViewTest, CheckedWriteRaisesNothingAndAClickSeesTheNewState) {
  std::vector<bool> seen;
  view->On(L"选择框_隐身模式", FormEvent::kClicked,
           [&] { seen.push_back(view->Checked(L"选择框_隐身模式")); });
  view->SetChecked(L"选择框_隐身模式", true);
  view->SetChecked(L"选择框_隐身模式", false);
  EXPECT_TRUE(seen.empty());
  SendMessageW(Control(L"选择框_隐身模式"), BM_CLICK, 0, 0);
  SendMessageW(Control(L"选择框_隐身模式"), BM_CLICK, 0, 0);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// The contact line is a static control: a mouse click on it is its clicked
// event, with or without a game.
TEST_F(FormViewTest, AClickOnTheContactLineIsItsClickedEvent) {
  int clicks = 0;
  view->On(L"超级链接框1", FormEvent::kClicked, [&] { ++clicks; });
  HWND link = Control(L"超级链接框1");
  EXPECT_TRUE(GetWindowLongW(link, GWL_STYLE) & SS_NOTIFY);
  const LPARAM at = MAKELPARAM(Px(8), Px(8));
  SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(link, WM_LBUTTONUP, 0, at);
  Pump();
  EXPECT_EQ(clicks, 1);
}

TEST_F(FormViewTest, RadioButtonsClearOnlyTheirOwnGroupBox) {
  view->ShowPage(1);
  std::vector<std::wstring_view> clicked;
  for (auto name : {L"单选框_低", L"单选框_高", L"单选框_一般", L"单选框_很好"}) {
    view->On(name, FormEvent::kClicked, [&clicked, name] { clicked.push_back(name); });
  }
  SendMessageW(Control(L"单选框_低"), BM_CLICK, 0, 0);
  SendMessageW(Control(L"单选框_很好"), BM_CLICK, 0, 0);
  EXPECT_FALSE(view->Checked(L"单选框_低"));
  EXPECT_FALSE(view->Checked(L"单选框_高"));
  EXPECT_TRUE(view->Checked(L"单选框_很好"));
  EXPECT_EQ(clicked, (std::vector<std::wstring_view>{L"单选框_低", L"单选框_很好"}));

  view->ShowPage(2);
  SendMessageW(Control(L"单选框_快攻"), BM_CLICK, 0, 0);
  SendMessageW(Control(L"单选框_急攻"), BM_CLICK, 0, 0);
  EXPECT_FALSE(view->Checked(L"单选框_快攻"));
  EXPECT_TRUE(view->Checked(L"单选框_急攻"));
  EXPECT_TRUE(view->Checked(L"单选框_很好")) << "another group box's radio stays";
}

TEST_F(FormViewTest, ByteInputBoxesTakeDigitsAndClampWhenLeft) {
  for (const auto& c : testing::kByteInputCases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    view->SetText(c.box, L"");
    const int counter = CountChanges(c.box);
    SetFocus(Control(c.box));
    Type(c.box, c.typed);
    EXPECT_EQ(view->Text(c.box), c.shown);
    SetFocus(Control(L"编辑框1"));  // leaving the box clamps it
    EXPECT_EQ(view->Text(c.box), c.afterLeave);
    EXPECT_EQ(*counts[counter], c.changes);
  }
  // Pasted text is not filtered.
  view->SetText(L"编辑框_经验倍数1", L"");
  SetFocus(Control(L"编辑框_经验倍数1"));
  SendMessageW(Control(L"编辑框_经验倍数1"), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"x7"));
  EXPECT_EQ(view->Text(L"编辑框_经验倍数1"), L"x7");
  SetFocus(Control(L"编辑框1"));
  EXPECT_EQ(view->Text(L"编辑框_经验倍数1"), L"");
}

TEST_F(FormViewTest, ListsHoldTheirItemsAndSelectionsNotifyNobody) {
  EXPECT_EQ(view->ItemCount(L"组合框_道具栏"), 36);
  EXPECT_EQ(view->ItemText(L"组合框_道具栏", 35), L"第6行第6个");
  EXPECT_EQ(view->ItemCount(L"组合框_附加技能"), 16);
  EXPECT_EQ(view->ItemText(L"组合框_附加技能", 5), L"");
  EXPECT_EQ(view->ItemText(L"组合框_附加技能", 7), L"精神之盾");
  EXPECT_EQ(view->Selection(L"组合框_道具栏"), -1);
  int picks = 0;
  view->On(L"组合框_道具栏", FormEvent::kSelectionChanged, [&] { ++picks; });
  view->SetSelection(L"组合框_道具栏", 4);
  EXPECT_EQ(view->Selection(L"组合框_道具栏"), 4);
  EXPECT_EQ(picks, 0);
  // A pick by the user: the list reports CBN_SELCHANGE to the window.
  SendMessageW(view->Window(), WM_COMMAND, MAKEWPARAM(ControlIdOf(L"组合框_道具栏"), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Control(L"组合框_道具栏")));
  EXPECT_EQ(picks, 1);

  RECT dropped;
  SendMessageW(Control(L"组合框_附加技能"), CB_GETDROPPEDCONTROLRECT, 0,
               reinterpret_cast<LPARAM>(&dropped));
  RECT closed;
  GetWindowRect(Control(L"组合框_附加技能"), &closed);
  EXPECT_GE((dropped.bottom - dropped.top) - (closed.bottom - closed.top), 160);

  EXPECT_EQ(view->AddItem(L"列表框1", L"无名村 120,87"), 0);
  EXPECT_EQ(view->AddItem(L"列表框1", L"比奇城 3,4"), 1);
  EXPECT_EQ(view->ItemData(L"列表框1", 0), 0);
  view->SetItemData(L"列表框1", 0, 0x10001);
  view->SetItemData(L"列表框1", 1, 0x230002);
  view->SetItemData(L"列表框1", 2, 7);  // outside: nothing
  EXPECT_EQ(view->ItemText(L"列表框1", 2), L"");
  EXPECT_EQ(view->ItemText(L"列表框1", -1), L"");
  EXPECT_EQ(view->ItemData(L"列表框1", 2), 0);
  view->DeleteItem(L"列表框1", 2);
  view->DeleteItem(L"列表框1", -1);
  EXPECT_EQ(view->ItemCount(L"列表框1"), 2);
  view->DeleteItem(L"列表框1", 0);
  EXPECT_EQ(view->ItemText(L"列表框1", 0), L"比奇城 3,4");
  EXPECT_EQ(view->ItemData(L"列表框1", 0), 0x230002);  // the data goes with its item
  view->DeleteAllItems(L"列表框1");
  EXPECT_EQ(view->ItemCount(L"列表框1"), 0);

  EXPECT_EQ(view->Position(L"滑块条1"), 1);
  EXPECT_EQ(SendMessageW(Control(L"滑块条1"), TBM_GETRANGEMIN, 0, 0), 1);
  EXPECT_EQ(SendMessageW(Control(L"滑块条1"), TBM_GETRANGEMAX, 0, 0), 17);
  view->SetPosition(L"滑块条1", 30);
  EXPECT_EQ(view->Position(L"滑块条1"), 17);
}

TEST_F(FormViewTest, TabPagesShowOnlyTheirControls) {
  const auto visible = [&](std::wstring_view name) { return IsWindowVisible(Control(name)) != 0; };
  EXPECT_TRUE(visible(L"标签_等级"));
  EXPECT_FALSE(visible(L"编辑框_等级"));
  EXPECT_FALSE(visible(L"编辑框_关于本修改器"));
  // The user's pick of a tab arrives as TCN_SELCHANGE.
  SendMessageW(Control(L"选择夹1"), TCM_SETCURSEL, 3, 0);
  NMHDR header{Control(L"选择夹1"), static_cast<UINT_PTR>(ControlIdOf(L"选择夹1")),
               static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(view->Window(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  EXPECT_TRUE(visible(L"编辑框_关于本修改器"));
  EXPECT_TRUE(visible(L"滑块条1"));
  EXPECT_FALSE(visible(L"标签_等级"));
  EXPECT_FALSE(visible(L"分组框1"));
  EXPECT_TRUE(visible(L"标签8"));
  EXPECT_EQ(view->Text(L"编辑框_关于本修改器"), AboutText());
}

TEST_F(FormViewTest, PostRunsTasksOnTheWindowThreadWithoutWaiting) {
  const DWORD windowThread = GetCurrentThreadId();
  std::atomic<int> ran{0};
  std::atomic<bool> onWindowThread{true};
  Thread poster([&] {
    for (int i = 0; i < 5; ++i) {
      view->Post([&] {
        if (GetCurrentThreadId() != windowThread) onWindowThread = false;
        ++ran;
      });
    }
  });
  poster.join();  // Post returned without the window's thread pumping
  EXPECT_EQ(ran.load(), 0);
  const DWORD deadline = GetTickCount() + ravelin::e2e::ScaledMs(10000);
  while (ran.load() < 5 && GetTickCount() < deadline) {
    Pump();
    Sleep(5);
  }
  EXPECT_EQ(ran.load(), 5);
  EXPECT_TRUE(onWindowThread.load());
}

}  // namespace
}  // namespace ravelin
