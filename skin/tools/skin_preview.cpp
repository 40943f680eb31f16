// Looks at the built-in skins: renders a sample window in each of the 33 and
// saves a contact sheet, or measures what applying a skin costs.
//   skin_preview sheet OUT.bmp   one picture with all 33 skins
//   skin_preview bench           figures for start-up: plain vs skinned
// Runs beside SkinH_EL.dll (the build puts both in app/).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "skin/skin_catalog.h"
#include "skin/skin_format.h"
#include "skin/skinh_el.h"

namespace {

// Loads the skin library, keeps its entry point in gAttach and tries it on a sample window of
// standard controls. Sheet attaches the built-in skins in turn, copies a newly opened window for
// each into one bitmap and saves that; Bench times full repaints of a crowded window before and
// after one attach. Both need main to have set gAttach and run RegisterSample, which registers the
// window class and creates the font the child controls get.
SkinHAttachResFn gAttach = nullptr;
HFONT gFont = nullptr;

// Acts as a program that answers colour messages itself: edits get a red brush, and the label with
// id 7 gets purple text on the system's button face. The pictures so show what a skin does with
// such answers.
LRESULT CALLBACK SampleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  if (message == WM_CTLCOLOREDIT) {
    SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
    return reinterpret_cast<LRESULT>(red);
  }
  if (message == WM_CTLCOLORSTATIC && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == 7) {
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0x80, 0x00, 0x80));
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Handles messages for about ms milliseconds. The signed difference in the loop test stays right
// when GetTickCount wraps round to zero, and the 10 ms limit on the wait lets the loop notice the
// end even when no message comes.
void Pump(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

// A child window takes its control id through the menu parameter. The font is sent by hand because
// new controls start with the system font.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
           int h, int id = 0, DWORD ex = 0) {
  HWND c = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(gFont), FALSE);
  return c;
}

// A small window with one control of each kind the trainer uses.
HWND OpenSample(const std::wstring& title) {
  HWND w = CreateWindowExW(0, L"SkinPreviewSample", title.c_str(),
                           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 10, 10, 372,
                           272, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND tab = Child(w, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS, 0, 0, 366, 220);
  const wchar_t* pages[] = {L"基础修改", L"人物属性", L"关于"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(pages[i]);
    SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  Child(w, L"BUTTON", L"保护", BS_GROUPBOX, 10, 30, 170, 110);
  HWND hp = Child(w, L"BUTTON", L"HP保护", BS_AUTOCHECKBOX, 20, 52, 80, 22);
  SendMessageW(hp, BM_SETCHECK, BST_CHECKED, 0);
  Child(w, L"BUTTON", L"MP保护", BS_AUTOCHECKBOX, 20, 80, 80, 22);
  Child(w, L"EDIT", L"1", ES_CENTER, 105, 52, 64, 22, 0, WS_EX_CLIENTEDGE);
  // WS_GROUP opens a radio group here and the combo's WS_GROUP closes it, so choosing one of the
  // two radio buttons clears just the other.
  HWND low = Child(w, L"BUTTON", L"低", BS_AUTORADIOBUTTON | WS_GROUP, 20, 108, 60, 22);
  SendMessageW(low, BM_SETCHECK, BST_CHECKED, 0);
  Child(w, L"BUTTON", L"高", BS_AUTORADIOBUTTON, 90, 108, 60, 22);
  HWND combo =
      Child(w, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP, 190, 34, 160, 200);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"第1行第1个"));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  HWND list = Child(w, L"LISTBOX", L"", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 190, 64, 100, 76, 0,
                    WS_EX_CLIENTEDGE);
  for (const wchar_t* place : {L"无名村 120,87", L"比奇城 330,270"})
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(place));
  Child(w, L"BUTTON", L"记录坐标", BS_PUSHBUTTON, 296, 64, 60, 32);
  Child(w, L"BUTTON", L"传送", BS_DEFPUSHBUTTON, 296, 104, 60, 32);
  Child(w, L"STATIC", L"人物等级：120", SS_LEFT, 20, 150, 150, 20, 7);
  HWND slider = Child(w, TRACKBAR_CLASSW, L"", TBS_HORZ, 180, 148, 176, 30);
  SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(1, 17));
  SendMessageW(slider, TBM_SETPOS, TRUE, 5);
  Child(w, L"STATIC", L"状态：游戏已加载", SS_LEFT | WS_BORDER, 0, 220, 366, 24);
  // New children go to the bottom of the z-order, so the tab, made first, lies in front. It moves
  // behind its siblings here, and WS_CLIPSIBLINGS then keeps it from painting over them.
  SetWindowPos(tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  return w;
}

void RegisterSample() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSW wc{};
  wc.lpfnWndProc = SampleProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"SkinPreviewSample";
  RegisterClassW(&wc);
  gFont = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"楷体");
}

std::wstring Title(int number) {
  auto bytes = ravelin::BuiltInSkin(number);
  skin::ParseResult r = skin::ParseSkin(bytes.data(), static_cast<long long>(bytes.size()));
  std::string name(r.skin.Name());
  return L"Skin " + std::to_wstring(number) + L": " + std::wstring(name.begin(), name.end());
}

// Expects w * h * 4 bytes in pixels. Rows of 32-bit pixels are a multiple of four bytes long and
// need no padding; the positive height declares them bottom row first, the order of the bitmap
// Sheet makes.
bool WriteBmp(const char* path, int w, int h, const std::vector<uint8_t>& pixels) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 32;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::fwrite(pixels.data(), 1, pixels.size(), out);
  return std::fclose(out) == 0;
}

int Sheet(const char* path) {
  // The 22 pixels under each window hold its caption. Six by six gives 36 cells of 372 by 294, a
  // sheet of 2232 by 1764; rows must grow if the catalogue ever passes 36 skins.
  const int cellW = 372, cellH = 272 + 22, columns = 6, rows = 6;
  const int sheetW = columns * cellW, sheetH = rows * cellH;
  HDC screen = GetDC(nullptr);
  HDC sheet = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), sheetW, sheetH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(sheet, bitmap);
  RECT all{0, 0, sheetW, sheetH};
  FillRect(sheet, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT label = CreateFontW(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  SelectObject(sheet, label);
  for (int n = 1; n <= ravelin::kBuiltInSkinCount; ++n) {
    auto bytes = ravelin::BuiltInSkin(n);
    // Attaching first means the new window opens with this skin. One refused skin ends the run
    // with code 1 and no file.
    if (!gAttach(bytes.data(), static_cast<int>(bytes.size()), "", 0, 0, 0)) {
      std::fprintf(stderr, "skin %d refused\n", n);
      return 1;
    }
    HWND w = OpenSample(Title(n));
    SetForegroundWindow(w);
    // The window must have painted itself before its pixels are copied.
    Pump(400);
    RECT r;
    GetWindowRect(w, &r);
    // Cells fill left to right, then down: skin 8 gives (7 % 6) * 372 = 372 and (7 / 6) * 294 =
    // 294, the second cell of the second row.
    const int x = ((n - 1) % columns) * cellW, y = ((n - 1) / columns) * cellH;
    HDC dc = GetWindowDC(w);
    BitBlt(sheet, x, y, r.right - r.left, r.bottom - r.top, dc, 0, 0, SRCCOPY);
    ReleaseDC(w, dc);
    DestroyWindow(w);
    RECT text{x, y + 272, x + cellW, y + cellH};
    std::wstring caption = Title(n);
    DrawTextW(sheet, caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    std::fprintf(stderr, "skin %d\n", n);
  }
  // GDI may still hold drawing calls in its batch; they must reach the bitmap before its memory is
  // read directly. The copy below comes before DeleteObject, which frees that memory.
  GdiFlush();
  std::vector<uint8_t> pixels(
      static_cast<uint8_t*>(bits),
      static_cast<uint8_t*>(bits) + static_cast<size_t>(sheetW) * sheetH * 4);
  SelectObject(sheet, old);
  DeleteObject(bitmap);
  DeleteObject(label);
  DeleteDC(sheet);
  ReleaseDC(nullptr, screen);
  return WriteBmp(path, sheetW, sheetH, pixels) ? 0 : 1;
}

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// A window about as busy as the trainer's: many edits, boxes and labels.
HWND OpenBusy() {
  HWND w = OpenSample(L"bench");
  // Six columns and 15 rows, 30 controls of each kind. Control 20 lands at x = 8 + 2 * 60 = 128, y
  // = 8 + 3 * 14 = 50, and is a label since 20 % 3 is 2.
  for (int i = 0; i < 90; ++i) {
    const int x = 8 + (i % 6) * 60, y = 8 + (i / 6) * 14;
    if (i % 3 == 0)
      Child(w, L"EDIT", L"0", ES_CENTER, x, y, 56, 12, 0, WS_EX_CLIENTEDGE);
    else if (i % 3 == 1)
      Child(w, L"BUTTON", L"box", BS_AUTOCHECKBOX, x, y, 56, 12);
    else
      Child(w, L"STATIC", L"label", SS_LEFT, x, y, 56, 12);
  }
  return w;
}

// RDW_UPDATENOW makes the windows paint before RedrawWindow returns, so the time taken includes
// their painting.
double Repaint(HWND w) {
  const double start = Now();
  RedrawWindow(w, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return Now() - start;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; seven values give
// the fourth smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The plain repaints must be timed before the attach, as nothing here takes a skin off again. The
// result is 0 only if the library accepted the skin.
int Bench() {
  HWND w = OpenBusy();
  Pump(300);
  std::vector<double> plain, skinned;
  for (int i = 0; i < 7; ++i) plain.push_back(Repaint(w));
  auto bytes = ravelin::BuiltInSkin(ravelin::kStartupSkin);
  const double start = Now();
  const int ok = gAttach(bytes.data(), static_cast<int>(bytes.size()), "", 0, 0, 0);
  const double attach = Now() - start;
  const double first = Repaint(w);  // the repaint the attach asked for
  for (int i = 0; i < 7; ++i) skinned.push_back(Repaint(w));
  std::printf("SkinH_AttachRes(skin %d, %zu bytes) returned %d\n", ravelin::kStartupSkin,
              bytes.size(), ok);
  std::printf("attach: %.2f ms (subclassing %d windows)\n", attach, 1 + 16 + 90);
  std::printf("full repaint, plain:   median %.2f ms\n", Median(plain));
  std::printf("full repaint, skinned: median %.2f ms, first %.2f ms\n", Median(skinned), first);
  // A start without a skin paints once too, so that cost comes off: attach 5 ms, first repaint 12
  // ms and plain median 4 ms give 13 ms added.
  std::printf("added to start-up: %.2f ms (attach + first skinned repaint - plain repaint)\n",
              attach + first - Median(plain));
  DestroyWindow(w);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  HMODULE library = LoadLibraryW(L"SkinH_EL.dll");
  gAttach = library ? reinterpret_cast<SkinHAttachResFn>(
                          reinterpret_cast<void*>(GetProcAddress(library, "SkinH_AttachRes")))
                    : nullptr;
  if (!gAttach) {
    std::fprintf(stderr, "SkinH_EL.dll or its SkinH_AttachRes not found\n");
    return 1;
  }
  RegisterSample();
  if (argc == 3 && std::string(argv[1]) == "sheet") return Sheet(argv[2]);
  if (argc == 2 && std::string(argv[1]) == "bench") return Bench();
  std::fprintf(stderr, "usage: skin_preview sheet OUT.bmp | skin_preview bench\n");
  return 2;
}
