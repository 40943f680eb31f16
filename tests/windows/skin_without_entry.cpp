// A library named like the skin library that lacks its entry.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI SkinH_Detach() {
  return 0;
}
