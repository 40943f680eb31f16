// The window port over EnumWindows, FindWindowExW, the Toolhelp process
// snapshot and the layered-window calls.
#pragma once

#include "gamelink/window_port.h"
#include "ui/threads.h"

namespace ravelin {

class Win32WindowPort : public WindowPort {
 public:
  std::vector<WindowRecord> VisibleTopWindows() override;
  std::vector<ProcessRecord> Processes() override;
  WindowHandle NextTopWindowOfClass(std::wstring_view className, WindowHandle after) override;
  bool IsTopWindowVisible(WindowHandle window) override;
  std::wstring ClassName(WindowHandle window) override;
  std::wstring Title(WindowHandle window) override;
  bool IsWindow(WindowHandle window) override;
  int32_t WindowProcessId(WindowHandle window) override;
  uint32_t ExStyle(WindowHandle window) override;
  void SetExStyle(WindowHandle window, uint32_t style) override;
  void SetLayeredAttributes(WindowHandle window, uint32_t colourKey, uint8_t alpha,
                            uint32_t flags) override;

 private:
  // The class name of the window last asked about. The monitor asks about
  // the same game window every cycle, and under Wine each question about
  // another process's class costs two round trips to the wineserver. A
  // window's class never changes, and a handle value names one window (the
  // system's handles carry a reuse counter).
  Mutex classMutex_;
  WindowHandle classWindow_ = 0;
  std::wstring className_;
};

}  // namespace ravelin
