// Imports winmm.dll, comctl32.dll and msimg32.dll the ordinary way and does
// nothing else: started beside planted copies of those names, it shows that
// the loader takes them (each leaves its mark), so their absence after
// Ravelin has run means something.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <mmsystem.h>

int main(int argc, char**) {
  // Never true: the calls are here for their imports only.
  if (argc > 1000) {
    PlaySoundW(nullptr, nullptr, 0);
    const INITCOMMONCONTROLSEX common{sizeof common, 0};
    InitCommonControlsEx(&common);
    GradientFill(nullptr, nullptr, 0, nullptr, 0, 0);
  }
  return 0;
}
