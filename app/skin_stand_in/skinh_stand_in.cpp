// A stand-in for the skin library while it is not built: the same file name
// and entry, which leaves the windows unskinned and reports failure.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI
    SkinH_AttachRes(unsigned char*, int, const char*, int, int, int) {
  return 0;
}
