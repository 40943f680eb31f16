// The skin library in a real process: what SkinH_AttachRes changes on screen
// (caption, button face, backgrounds, borders), what it leaves alone (the
// program's own colours; everything, when the data is bad), and that the
// skinned caption buttons and check boxes still work with the mouse.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/skin_catalog.h"
#include "skin/skin_format.h"
#include "skin/skinh_el.h"
#include "tests/windows/deadline.h"

namespace {

using skin::Role;

SkinHAttachResFn AttachRes() {
  static HMODULE library = [] {
    std::wstring path = L"Z:";
    for (char c : std::string(SKINH_EL_PATH)) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return LoadLibraryW(path.c_str());
  }();
  return library ? reinterpret_cast<SkinHAttachResFn>(
                       reinterpret_cast<void*>(GetProcAddress(library, "SkinH_AttachRes")))
                 : nullptr;
}

const COLORREF kOwnLabel = RGB(0xC0, 0x60, 0x00);
const COLORREF kOwnEdit = RGB(0xFF, 0x50, 0x80);

struct Sample {
  HWND window = nullptr, button = nullptr, check = nullptr, plainLabel = nullptr,
       ownLabel = nullptr, edit = nullptr;
  int checkClicks = 0;
  bool closed = false;
};

LRESULT CALLBACK SampleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* sample = reinterpret_cast<Sample*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  static HBRUSH ownLabel = CreateSolidBrush(kOwnLabel), ownEdit = CreateSolidBrush(kOwnEdit);
  switch (message) {
    case WM_COMMAND:
      if (sample && reinterpret_cast<HWND>(lParam) == sample->check && HIWORD(wParam) == BN_CLICKED)
        ++sample->checkClicks;
      break;
    case WM_CTLCOLORSTATIC:
      if (sample && reinterpret_cast<HWND>(lParam) == sample->ownLabel) {
        SetBkColor(reinterpret_cast<HDC>(wParam), kOwnLabel);
        return reinterpret_cast<LRESULT>(ownLabel);
      }
      break;
    case WM_CTLCOLOREDIT:
      SetBkColor(reinterpret_cast<HDC>(wParam), kOwnEdit);
      return reinterpret_cast<LRESULT>(ownEdit);
    case WM_DESTROY:
      if (sample) sample->closed = true;
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Pump(DWORD ms) {
  const DWORD end = GetTickCount() + ravelin::e2e::ScaledMs(ms);
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

// Waits as long again as the machine is slower, like every wait of the tier.
template <typename Done>
bool PumpUntil(Done done, DWORD ms = 10000) {
  const DWORD end = GetTickCount() + ravelin::e2e::ScaledMs(ms);
  while (!done()) {
    if (static_cast<int>(end - GetTickCount()) <= 0) return false;
    Pump(30);
  }
  return true;
}

// Real mouse input, so hit testing and capture run as for a user. Every
// event carries its own position: under Wine a thread that reads its X events
// late can hand the server the place an earlier move left (a crossing event),
// and a press without a position then lands there, not on the button.
void Mouse(POINT screen, DWORD buttons) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN),
            height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // The middle of the pixel on the 0-65535 scale, so that either rounding finds it.
  input.mi.dx = ((2 * (screen.x - left) + 1) * 65536) / (2 * width);
  input.mi.dy = ((2 * (screen.y - top) + 1) * 65536) / (2 * height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | buttons;
  SendInput(1, &input, sizeof input);
}

void Open(Sample& s, int x) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = SampleProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"SkinEngineTestWindow";
  RegisterClassW(&wc);
  s.window = CreateWindowExW(0, wc.lpszClassName, L"T",
                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, 60, 320,
                             220, nullptr, nullptr, wc.hInstance, nullptr);
  SetWindowLongPtrW(s.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&s));
  auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, DWORD ex, int cx, int cy,
                   int w, int h) {
    return CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, cx, cy, w, h, s.window,
                           nullptr, wc.hInstance, nullptr);
  };
  s.button = child(L"BUTTON", L"OK", BS_PUSHBUTTON, 0, 20, 20, 100, 30);
  s.check = child(L"BUTTON", L"Check", BS_AUTOCHECKBOX, 0, 20, 70, 120, 24);
  s.plainLabel = child(L"STATIC", L"", SS_LEFT, 0, 160, 20, 60, 20);
  s.ownLabel = child(L"STATIC", L"", SS_LEFT, 0, 160, 50, 60, 20);
  s.edit = child(L"EDIT", L"", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 160, 80, 100, 24);
  Mouse({1000, 700}, 0);  // nothing under the mouse shows hot
  ShowWindow(s.window, SW_SHOW);
  UpdateWindow(s.window);
  Pump(300);
}

COLORREF WindowPixel(HWND window, int x, int y) {
  HDC dc = GetWindowDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}
COLORREF ClientPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// A point in the middle of the caption bar, clear of title and buttons.
POINT CaptionProbe(HWND window) {
  RECT outer;
  GetWindowRect(window, &outer);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  const int border = client.x - outer.left;
  return {(outer.right - outer.left) / 2, (border + client.y - outer.top) / 2};
}

skin::Skin Skin24() {
  auto bytes = ravelin::BuiltInSkin(ravelin::kStartupSkin);
  return skin::ParseSkin(bytes.data(), static_cast<long long>(bytes.size())).skin;
}

COLORREF Ref(skin::Rgb c) {
  return RGB(c.r, c.g, c.b);
}

// Each channel between the two ends of a gradient, give or take rounding.
::testing::AssertionResult Between(COLORREF pixel, skin::Rgb a, skin::Rgb b) {
  auto in = [](int v, int x, int y) { return v >= std::min(x, y) - 2 && v <= std::max(x, y) + 2; };
  if (in(GetRValue(pixel), a.r, b.r) && in(GetGValue(pixel), a.g, b.g) &&
      in(GetBValue(pixel), a.b, b.b))
    return ::testing::AssertionSuccess();
  char text[96];
  wsprintfA(text, "pixel %06X not between %02X%02X%02X and %02X%02X%02X",
            static_cast<unsigned>(pixel), a.r, a.g, a.b, b.r, b.g, b.b);
  return ::testing::AssertionFailure() << text;
}

void Click(POINT screen) {
  Mouse(screen, 0);
  Pump(50);
  Mouse(screen, MOUSEEVENTF_LEFTDOWN);
  Pump(50);
  Mouse(screen, MOUSEEVENTF_LEFTUP);
}

// The centre of the caption button that hit testing reports as `which`.
bool FindCaptionButton(HWND window, int which, POINT* centre) {
  RECT outer;
  GetWindowRect(window, &outer);
  const int y = outer.top + CaptionProbe(window).y;
  int first = -1, last = -1;
  for (int x = outer.right - 1; x > outer.left; --x) {
    LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    if (hit == which) {
      if (last < 0) last = x;
      first = x;
    } else if (last >= 0) {
      break;
    }
  }
  if (last < 0) return false;
  *centre = {(first + last) / 2, y};
  return true;
}

TEST(SkinEngineTest, ExportsTheUndecoratedEntryAndRefusesBadDataChangingNothing) {
  ASSERT_NE(AttachRes(), nullptr);
  Sample s;
  Open(s, 40);
  const POINT probe = CaptionProbe(s.window);
  const COLORREF caption = WindowPixel(s.window, probe.x, probe.y);
  const COLORREF face = ClientPixel(s.button, 50, 4);
  const COLORREF background = ClientPixel(s.window, 300, 150);

  auto good = ravelin::BuiltInSkin(ravelin::kStartupSkin);
  const int n = static_cast<int>(good.size());
  std::vector<uint8_t> bytes(good.begin(), good.end());
  std::vector<uint8_t> badMagic = bytes;
  badMagic[0] = 'X';
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  const struct {
    const char* what;
    const void* data;
    int length;
  } cases[] = {
      {"null data", nullptr, n},
      {"null data, no length", nullptr, 0},
      {"negative length", bytes.data(), -1},
      {"wrong magic", badMagic.data(), n},
      {"length one short", bytes.data(), n - 1},
      {"truncated", bytes.data(), 100},
      {"a byte too many", longer.data(), n + 1},
      {"far too long", longer.data(), 0x7FFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(AttachRes()(c.data, c.length, "", 0, 0, 0), 0) << c.what;
  RedrawWindow(s.window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(200);
  EXPECT_EQ(WindowPixel(s.window, probe.x, probe.y), caption);
  EXPECT_EQ(ClientPixel(s.button, 50, 4), face);
  EXPECT_EQ(ClientPixel(s.window, 300, 150), background);
  DestroyWindow(s.window);
}

TEST(SkinEngineTest, SkinsExistingAndNewWindowsAndKeepsTheProgramsColours) {
  Sample before;
  Open(before, 40);
  auto bytes = ravelin::BuiltInSkin(ravelin::kStartupSkin);
  ASSERT_EQ(AttachRes()(bytes.data(), static_cast<int>(bytes.size()), "", 0, 0, 0), 1);
  Sample after;
  Open(after, 400);
  Pump(300);
  const skin::Skin jade = Skin24();
  for (Sample* s : {&before, &after}) {
    SCOPED_TRACE(s == &before ? "window made before the skin" : "window made after the skin");
    SetForegroundWindow(s->window);  // the active caption's colours
    Pump(300);
    const POINT probe = CaptionProbe(s->window);
    EXPECT_TRUE(Between(WindowPixel(s->window, probe.x, probe.y), jade.color(Role::kCaptionTop),
                        jade.color(Role::kCaptionBottom)));
    EXPECT_TRUE(Between(ClientPixel(s->button, 50, 4), jade.color(Role::kFaceTop),
                        jade.color(Role::kFaceBottom)));
    EXPECT_EQ(ClientPixel(s->window, 300, 150), Ref(jade.color(Role::kWindow)));
    EXPECT_EQ(ClientPixel(s->plainLabel, 2, 2), Ref(jade.color(Role::kWindow)));
    EXPECT_EQ(ClientPixel(s->ownLabel, 2, 2), kOwnLabel);
    EXPECT_EQ(WindowPixel(s->edit, 0, 0), Ref(jade.color(Role::kEditBorder)));
    EXPECT_EQ(ClientPixel(s->edit, 2, 2), kOwnEdit);
  }
  DestroyWindow(before.window);
  DestroyWindow(after.window);
}

TEST(SkinEngineTest, SkinnedCheckBoxAndCaptionButtonsWorkWithTheMouse) {
  Sample s;
  Open(s, 200);
  SetForegroundWindow(s.window);
  Pump(200);

  RECT box;
  GetWindowRect(s.check, &box);
  Click({box.left + 6, (box.top + box.bottom) / 2});
  EXPECT_TRUE(PumpUntil([&] { return s.checkClicks == 1; }));
  EXPECT_EQ(SendMessageW(s.check, BM_GETCHECK, 0, 0), BST_CHECKED);

  POINT minimize, close;
  ASSERT_TRUE(FindCaptionButton(s.window, HTMINBUTTON, &minimize));
  ASSERT_TRUE(FindCaptionButton(s.window, HTCLOSE, &close));
  EXPECT_LT(minimize.x, close.x);
  Click(minimize);
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(s.window) != FALSE; }));
  ShowWindow(s.window, SW_RESTORE);
  Pump(300);
  ASSERT_FALSE(IsIconic(s.window));
  ASSERT_TRUE(FindCaptionButton(s.window, HTCLOSE, &close));
  Click(close);
  EXPECT_TRUE(PumpUntil([&] { return s.closed; }));
  if (!s.closed) DestroyWindow(s.window);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
