// A program that imports GetSystemTimePreciseAsFileTime, which Windows 7
// lacks: scripts/check-pe.sh must refuse it, as it would refuse ravelin.exe
// if a toolchain update brought the same import in.
#define _WIN32_WINNT 0x0602
#include <windows.h>

int main() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return static_cast<int>(now.dwLowDateTime & 1);
}
