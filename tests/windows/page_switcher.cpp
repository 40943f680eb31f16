// For the README's screenshots: brings a page of the running trainer to the
// front as a user would (the arrow keys on the tab control) and prints the
// window's screen rectangle, or closes the trainer.
//   page_switcher pages   prints how many pages the window has
//   page_switcher PAGE    page 0 to pages - 1; prints "WxH+X+Y"
//   page_switcher close
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

#include "ui/control_names.h"
#include "ui/control_table.h"
#include "ui/win32_form_view.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  if (std::wcscmp(argv[1], L"pages") == 0) {
    std::printf("%zu\n", ravelin::TabCaptions().size());
    return 0;
  }
  HWND window = nullptr;
  for (const DWORD deadline = GetTickCount() + 180000; !window && GetTickCount() < deadline;) {
    window = FindWindowW(ravelin::kMainWindowClass, nullptr);
    if (!window || !IsWindowVisible(window)) {
      window = nullptr;
      Sleep(100);
    }
  }
  if (!window) return 1;
  if (std::wcscmp(argv[1], L"close") == 0) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  }
  const int page = _wtoi(argv[1]);
  HWND tab = GetDlgItem(window, ravelin::ControlIdOf(L"选择夹1"));
  for (int tries = 0; tries < 8; ++tries) {
    const int current = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    if (current == page) break;
    SendMessageW(tab, WM_KEYDOWN, current < page ? VK_RIGHT : VK_LEFT, 0);
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, nullptr);
  Sleep(500);  // let the last paint reach the screen before the capture
  RECT rect;
  GetWindowRect(window, &rect);
  std::printf("%ldx%ld+%ld+%ld\n", rect.right - rect.left, rect.bottom - rect.top, rect.left,
              rect.top);
  return 0;
}
