/* A program that delay-loads version.dll: scripts/check-pe.sh must refuse
   it, since a delay-loaded DLL is looked for beside the exe when first
   called. Linked by lld-link (tests/pe/CMakeLists.txt), which fills the
   delay-import directory as the Microsoft linker does; it never runs. */
#include <windows.h>

/* The linker wants the helper that would load the DLL; never called here. */
FARPROC WINAPI __delayLoadHelper2(const void* descriptor, FARPROC* slot) {
  (void)descriptor;
  return *slot;
}

DWORD WINAPI start(void) {
  DWORD handle = 0;
  return GetFileVersionInfoSizeW(L"x", &handle);
}
