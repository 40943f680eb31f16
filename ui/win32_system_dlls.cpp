#include "ui/win32_system_dlls.h"

namespace ravelin {
namespace {

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

// Windows 7 without update KB2533623 has neither SetDefaultDllDirectories nor
// the LOAD_LIBRARY_SEARCH_* flags; LoadLibraryExW refuses those with
// ERROR_INVALID_PARAMETER, and a full path does the same job there.
bool SearchFlagsRefused() {
  return GetLastError() == ERROR_INVALID_PARAMETER;
}

std::wstring SystemFolderPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length) + L"\\" + name;
}

struct CommonControls {
  BOOL(WINAPI* init)(const INITCOMMONCONTROLSEX*) = nullptr;
  BOOL(WINAPI* setSubclass)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR) = nullptr;
  BOOL(WINAPI* removeSubclass)(HWND, SUBCLASSPROC, UINT_PTR) = nullptr;
  LRESULT(WINAPI* defSubclassProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
};

// Looked up once, on first use; every window procedure call goes through it.
const CommonControls& Comctl32() {
  static const CommonControls functions = [] {
    const HMODULE module = LoadSystemLibrary(L"comctl32.dll");
    CommonControls f;
    f.init = Lookup<decltype(f.init)>(module, "InitCommonControlsEx");
    f.setSubclass = Lookup<decltype(f.setSubclass)>(module, "SetWindowSubclass");
    f.removeSubclass = Lookup<decltype(f.removeSubclass)>(module, "RemoveWindowSubclass");
    f.defSubclassProc = Lookup<decltype(f.defSubclassProc)>(module, "DefSubclassProc");
    return f;
  }();
  return functions;
}

using PlaySoundFn = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);

PlaySoundFn Winmm() {
  static const PlaySoundFn playSound =
      Lookup<PlaySoundFn>(LoadSystemLibrary(L"winmm.dll"), "PlaySoundW");
  return playSound;
}

}  // namespace

void SearchDllsInSystemFolderOnly() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto setDefault = Lookup<SetDefaultDllDirectoriesFn>(GetModuleHandleW(L"kernel32.dll"),
                                                             "SetDefaultDllDirectories");
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  // Without it, at least the current folder leaves the search; the exe's
  // folder stays, which is why LoadSystemLibrary then names a full path.
  SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  if (!SearchFlagsRefused()) return nullptr;
  const std::wstring path = SystemFolderPath(name);
  return path.empty() ? nullptr
                      : LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadLibraryAt(const std::wstring& path) {
  if (HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    return module;
  }
  if (!SearchFlagsRefused()) return nullptr;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool InitCommonControlClasses(DWORD classes) {
  const INITCOMMONCONTROLSEX common{sizeof common, classes};
  return Comctl32().init && Comctl32().init(&common);
}

bool SubclassWindow(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
  return Comctl32().setSubclass && Comctl32().setSubclass(window, procedure, id, data);
}

bool UnsubclassWindow(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
  return Comctl32().removeSubclass && Comctl32().removeSubclass(window, procedure, id);
}

LRESULT CallNextSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only a subclassed window gets here, and subclassing needed comctl32.
  return Comctl32().defSubclassProc ? Comctl32().defSubclassProc(window, message, wParam, lParam)
                                    : DefWindowProcW(window, message, wParam, lParam);
}

bool LoadSoundLibrary() {
  return Winmm() != nullptr;
}

bool PlaySoundAlias(const wchar_t* alias, DWORD flags) {
  return Winmm() && Winmm()(alias, nullptr, flags);
}

}  // namespace ravelin
