// The window port over EnumWindows, the Toolhelp process snapshot and the
// layered-window calls.
#pragma once

#include "gamelink/window_port.h"

namespace ravelin {

class Win32WindowPort : public WindowPort {
 public:
  std::vector<WindowRecord> VisibleTopWindows() override;
  std::vector<ProcessRecord> Processes() override;
  bool IsWindow(WindowHandle window) override;
  int32_t WindowProcessId(WindowHandle window) override;
  uint32_t ExStyle(WindowHandle window) override;
  void SetExStyle(WindowHandle window, uint32_t style) override;
  void SetLayeredAttributes(WindowHandle window, uint32_t colourKey, uint8_t alpha,
                            uint32_t flags) override;
};

}  // namespace ravelin
