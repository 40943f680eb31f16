#include "gamelink/win32_window_port.h"

#include <windows.h>

// After windows.h, which it needs.
#include <tlhelp32.h>

namespace ravelin {
namespace {

HWND ToWindow(WindowHandle window) {
  return reinterpret_cast<HWND>(window);
}

// Texts are read into 256-character buffers, 255 characters at most.
constexpr int kTextBuffer = 256;

std::wstring TitleOf(HWND window, DWORD pid) {
  wchar_t text[kTextBuffer] = {};
  // GetWindowText sends WM_GETTEXT to a window of this process and would wait
  // for its thread (the trainer's own window, busy or being closed); the
  // internal text needs no message and is what other processes' windows
  // give anyway.
  if (pid == GetCurrentProcessId()) {
    InternalGetWindowText(window, text, kTextBuffer);
  } else {
    GetWindowTextW(window, text, kTextBuffer);
  }
  return text;
}

std::wstring ClassNameOf(HWND window) {
  wchar_t name[kTextBuffer] = {};
  GetClassNameW(window, name, kTextBuffer);
  return name;
}

BOOL CALLBACK CollectVisible(HWND window, LPARAM param) {
  if (!IsWindowVisible(window)) return TRUE;
  auto& records = *reinterpret_cast<std::vector<WindowRecord>*>(param);
  WindowRecord record;
  record.handle = reinterpret_cast<WindowHandle>(window);
  DWORD pid = 0;
  record.tid = static_cast<int32_t>(GetWindowThreadProcessId(window, &pid));
  record.pid = static_cast<int32_t>(pid);
  record.title = TitleOf(window, pid);
  record.className = ClassNameOf(window);
  records.push_back(std::move(record));
  return TRUE;  // always to the end
}

}  // namespace

std::vector<WindowRecord> Win32WindowPort::VisibleTopWindows() {
  std::vector<WindowRecord> records;
  EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&records));
  return records;
}

std::vector<ProcessRecord> Win32WindowPort::Processes() {
  std::vector<ProcessRecord> records;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return records;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == 0) continue;
    entry.szExeFile[kTextBuffer - 1] = L'\0';
    records.push_back({static_cast<int32_t>(entry.th32ParentProcessID),
                       static_cast<int32_t>(entry.th32ProcessID), entry.szExeFile});
  }
  CloseHandle(snapshot);
  return records;
}

WindowHandle Win32WindowPort::NextTopWindowOfClass(std::wstring_view className,
                                                   WindowHandle after) {
  // One request to the wineserver under Wine, however many windows there
  // are, where walking them all costs several per window.
  const std::wstring name(className);
  return reinterpret_cast<WindowHandle>(
      FindWindowExW(nullptr, after == 0 ? nullptr : ToWindow(after), name.c_str(), nullptr));
}

bool Win32WindowPort::IsTopWindowVisible(WindowHandle window) {
  // A top-level window's parent is the desktop, which is always shown, so
  // IsWindowVisible comes down to the window's own WS_VISIBLE; asked
  // directly, Wine needs one round trip instead of two.
  return (GetWindowLongW(ToWindow(window), GWL_STYLE) & WS_VISIBLE) != 0;
}

std::wstring Win32WindowPort::ClassName(WindowHandle window) {
  std::lock_guard lock(classMutex_);
  if (window != classWindow_) {
    className_ = ClassNameOf(ToWindow(window));
    // An empty name (no such window) is not kept: the next window to get
    // this handle value must be asked.
    classWindow_ = className_.empty() ? 0 : window;
  }
  return className_;
}

std::wstring Win32WindowPort::Title(WindowHandle window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(ToWindow(window), &pid);
  return TitleOf(ToWindow(window), pid);
}

bool Win32WindowPort::IsWindow(WindowHandle window) {
  return ::IsWindow(ToWindow(window)) != FALSE;
}

int32_t Win32WindowPort::WindowProcessId(WindowHandle window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(ToWindow(window), &pid);
  return static_cast<int32_t>(pid);
}

uint32_t Win32WindowPort::ExStyle(WindowHandle window) {
  return static_cast<uint32_t>(GetWindowLongW(ToWindow(window), GWL_EXSTYLE));
}

void Win32WindowPort::SetExStyle(WindowHandle window, uint32_t style) {
  SetWindowLongW(ToWindow(window), GWL_EXSTYLE, static_cast<LONG>(style));
}

void Win32WindowPort::SetLayeredAttributes(WindowHandle window, uint32_t colourKey, uint8_t alpha,
                                           uint32_t flags) {
  SetLayeredWindowAttributes(ToWindow(window), colourKey, alpha, flags);
}

}  // namespace ravelin
