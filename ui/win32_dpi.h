// The DPI of a window and the metrics that go with it. The per-monitor calls
// (Windows 10 1607 and later) are looked up at run time; on an older system
// every window has the system DPI, which is what Windows 7 and 8 scale by.
#pragma once

#include <windows.h>

namespace ravelin {

// The DPI the system draws at (LOGPIXELSY of the screen; 96 at 100 %).
int SystemDpi();
// The DPI of the monitor a window is on, for a per-monitor aware window;
// the system DPI otherwise.
int WindowDpi(HWND window);
// AdjustWindowRectEx for a DPI other than the system's.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

}  // namespace ravelin
