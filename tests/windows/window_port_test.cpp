// The Win32 window port against real windows of this process: what the
// enumeration reports, the window search, the window tests and the opacity
// as the system reads it back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gamelink/find_top_window.h"
#include "gamelink/win32_window_port.h"

namespace {

using ravelin::WindowHandle;

// Classes of our own, so another program on the desktop cannot match.
constexpr wchar_t kClass[] = L"RavelinPortTestWindow";
constexpr wchar_t kOtherClass[] = L"RavelinPortTestOther";

class TestWindow {
 public:
  TestWindow(const wchar_t* title, bool visible, const wchar_t* windowClass = kClass) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = windowClass;
    RegisterClassW(&wc);  // fails harmlessly once registered
    window_ =
        CreateWindowExW(0, windowClass, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 10,
                        10, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TestWindow() { Destroy(); }
  void Destroy() {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
  }
  HWND Hwnd() const { return window_; }
  WindowHandle Handle() const { return reinterpret_cast<WindowHandle>(window_); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

 private:
  HWND window_ = nullptr;
};

TEST(Win32WindowPortTest, EnumeratesVisibleWindowsWithOwnerClassAndTitle) {
  TestWindow shown(L"麒麟传说 3.0", true);
  TestWindow hidden(L"隐藏", false);
  ASSERT_NE(shown.Hwnd(), nullptr);
  ravelin::Win32WindowPort port;
  const auto windows = port.VisibleTopWindows();
  auto find = [&](WindowHandle handle) {
    return std::find_if(windows.begin(), windows.end(),
                        [&](const ravelin::WindowRecord& r) { return r.handle == handle; });
  };
  const auto record = find(shown.Handle());
  ASSERT_NE(record, windows.end());
  EXPECT_EQ(record->pid, static_cast<int32_t>(GetCurrentProcessId()));
  EXPECT_EQ(record->tid, static_cast<int32_t>(GetCurrentThreadId()));
  EXPECT_EQ(record->className, kClass);
  EXPECT_EQ(record->title, L"麒麟传说 3.0");
  EXPECT_EQ(find(hidden.Handle()), windows.end());

  // The search takes the visible one, by class, by title and by process name.
  EXPECT_EQ(ravelin::FindTopWindow(port, L"", kClass, L""), shown.Handle());
  EXPECT_EQ(ravelin::FindTopWindow(port, L"", kClass, L"'麒麟传说 3.0'"), shown.Handle());
  EXPECT_EQ(ravelin::FindTopWindow(port, L"", kClass, L"'隐藏'"), ravelin::kNoWindow);
  EXPECT_EQ(ravelin::FindTopWindow(port, L"WINDOW_PORT_TEST.EXE", kClass, L""), shown.Handle());
  EXPECT_EQ(ravelin::FindTopWindow(port, L"other.exe", kClass, L""), ravelin::kNoWindow);
}

TEST(Win32WindowPortTest, ClassWalkSkipsAHiddenWindowBeforeAVisibleOne) {
  TestWindow shown(L"shown", true);
  TestWindow hidden(L"hidden", false);
  ASSERT_NE(hidden.Hwnd(), nullptr);
  // The hidden window first in the system's order, without showing it.
  SetWindowPos(hidden.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ravelin::Win32WindowPort port;
  ASSERT_EQ(port.NextTopWindowOfClass(kClass, 0), hidden.Handle());
  EXPECT_EQ(port.NextTopWindowOfClass(kClass, hidden.Handle()), shown.Handle());
  EXPECT_FALSE(port.IsTopWindowVisible(hidden.Handle()));
  EXPECT_TRUE(port.IsTopWindowVisible(shown.Handle()));
  const auto pid = static_cast<int32_t>(GetCurrentProcessId());
  EXPECT_EQ(ravelin::FindTopWindow(port, L"", kClass, L""), shown.Handle());
  EXPECT_EQ(ravelin::FindTopWindow(port, L"", kClass, L"'shown'"), shown.Handle());
  EXPECT_EQ(ravelin::FindProcessWindow(port, kClass, pid), shown.Handle());

  // The system's lookup ignores case; the search does not.
  EXPECT_EQ(port.NextTopWindowOfClass(L"ravelinporttestwindow", 0), hidden.Handle());
  EXPECT_EQ(ravelin::FindTopWindow(port, L"", L"ravelinporttestwindow", L""), ravelin::kNoWindow);

  // A walk from a window that is gone ends there (the search then starts
  // again from the top).
  const WindowHandle gone = hidden.Handle();
  hidden.Destroy();
  EXPECT_EQ(port.NextTopWindowOfClass(kClass, gone), 0);
  EXPECT_FALSE(port.IsTopWindowVisible(gone));
  EXPECT_EQ(ravelin::FindTopWindow(port, L"", kClass, L""), shown.Handle());
}

TEST(Win32WindowPortTest, ClassNamesOfWindowsAskedInTurn) {
  TestWindow first(L"a", true);
  TestWindow second(L"b", true, kOtherClass);
  ravelin::Win32WindowPort port;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(port.ClassName(first.Handle()), kClass);
    EXPECT_EQ(port.ClassName(second.Handle()), kOtherClass);
  }
  EXPECT_EQ(port.Title(second.Handle()), L"b");
}

TEST(Win32WindowPortTest, ProcessSnapshotListsThisProgram) {
  ravelin::Win32WindowPort port;
  const auto processes = port.Processes();
  const auto self = std::find_if(processes.begin(), processes.end(), [](const auto& p) {
    return p.pid == static_cast<int32_t>(GetCurrentProcessId());
  });
  ASSERT_NE(self, processes.end());
  EXPECT_EQ(CharLowerW(std::wstring(self->exeName).data()), std::wstring(L"window_port_test.exe"));
  for (const auto& p : processes) EXPECT_NE(p.pid, 0);
}

TEST(Win32WindowPortTest, WindowTestsAfterDestroy) {
  TestWindow window(L"x", true);
  ravelin::Win32WindowPort port;
  const WindowHandle handle = window.Handle();
  EXPECT_TRUE(port.IsWindow(handle));
  EXPECT_EQ(port.WindowProcessId(handle), static_cast<int32_t>(GetCurrentProcessId()));
  window.Destroy();
  EXPECT_FALSE(port.IsWindow(handle));
  EXPECT_EQ(port.WindowProcessId(handle), 0);
  EXPECT_FALSE(port.IsWindow(ravelin::kNoWindow));
  EXPECT_EQ(port.WindowProcessId(ravelin::kNoWindow), 0);
}

TEST(Win32WindowPortTest, SetWindowAlphaAsTheSystemReadsItBack) {
  TestWindow window(L"alpha", true);
  ravelin::Win32WindowPort port;
  for (int position : {1, 9, 17}) {
    const uint8_t alpha = *ravelin::SliderAlpha(position);
    ravelin::SetWindowAlpha(port, window.Handle(), alpha, 0, false);
    // Exactly the layered bit, plus the edge the system keeps on a framed window.
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLongW(window.Hwnd(), GWL_EXSTYLE)) &
                  ~static_cast<uint32_t>(WS_EX_WINDOWEDGE),
              0x80000u);
    COLORREF key = 1;
    BYTE read = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window.Hwnd(), &key, &read, &flags));
    EXPECT_EQ(read, alpha) << position;
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    EXPECT_EQ(key, 0u);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
