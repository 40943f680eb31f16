// A DLL planted beside a program under the name of a system DLL that is no
// KnownDLL (winmm.dll, comctl32.dll, msimg32.dll), or of the skin library
// (SkinH_EL.dll): when anything loads it, it leaves "<its path>.loaded". It
// exports, as do-nothing stubs, what the program imported from those three
// before it stopped importing them, and the skin library's entry, so that
// a program that takes it starts with it.
#include <windows.h>

namespace {

void LeaveMark(HINSTANCE self) {
  wchar_t path[MAX_PATH + 16] = {};
  const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  lstrcatW(path, L".loaded");
  HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(self);
    LeaveMark(self);
  }
  return TRUE;
}

// The system's declarations (mmsystem.h, commctrl.h, and wingdi.h, which
// NOGDI leaves out) are not included: these definitions stand in for them.
extern "C" {
__declspec(dllexport) BOOL WINAPI PlaySoundW(const wchar_t*, HMODULE, DWORD) {
  return FALSE;
}
__declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void*) {
  return FALSE;
}
__declspec(dllexport) BOOL WINAPI SetWindowSubclass(HWND, void*, UINT_PTR, DWORD_PTR) {
  return FALSE;
}
__declspec(dllexport) BOOL WINAPI RemoveWindowSubclass(HWND, void*, UINT_PTR) {
  return FALSE;
}
__declspec(dllexport) LRESULT WINAPI
    DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
__declspec(dllexport) BOOL WINAPI GradientFill(HDC, void*, ULONG, void*, ULONG, ULONG) {
  return FALSE;
}
__declspec(dllexport) int WINAPI SkinH_AttachRes(const void*, int, const char*, int, int, int) {
  return 0;
}
}
