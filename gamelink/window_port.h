// The seam between game detection and the window system: the top-level
// windows, the process list, and a window's opacity. The Win32 port is
// Win32WindowPort; tests use FakeWindowPort.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// A window handle as a plain value: 0 for "no criteria given", -1 for "no
// window matched" (FindTopWindow), anything else as the system gave it.
using WindowHandle = intptr_t;
constexpr WindowHandle kNoWindow = -1;

// One visible top-level window, in enumeration order. Texts hold at most 255
// characters.
struct WindowRecord {
  WindowHandle handle = 0;
  int32_t pid = 0;
  int32_t tid = 0;
  std::wstring className;
  std::wstring title;
};

// One entry of the process snapshot; process id 0 is never listed.
struct ProcessRecord {
  int32_t parentPid = 0;
  int32_t pid = 0;
  std::wstring exeName;  // the executable's file name, at most 255 characters
};

class WindowPort {
 public:
  virtual ~WindowPort() = default;
  // Every visible top-level window, in the system's enumeration order.
  virtual std::vector<WindowRecord> VisibleTopWindows() = 0;
  virtual std::vector<ProcessRecord> Processes() = 0;
  // The top-level window that follows `after` (0: the first) among those
  // the system's lookup by class name finds, in enumeration order, hidden
  // ones included; 0 when none follows, and when `after` is no longer a
  // window. The lookup ignores letter case.
  virtual WindowHandle NextTopWindowOfClass(std::wstring_view className, WindowHandle after) = 0;
  // Whether a top-level window is shown; false for a destroyed one.
  virtual bool IsTopWindowVisible(WindowHandle window) = 0;
  // Class name and title of a window, at most 255 characters.
  virtual std::wstring ClassName(WindowHandle window) = 0;
  virtual std::wstring Title(WindowHandle window) = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
  // The owner's process id; 0 when the handle names no window.
  virtual int32_t WindowProcessId(WindowHandle window) = 0;
  // The extended window style, and the layered-window attributes.
  virtual uint32_t ExStyle(WindowHandle window) = 0;
  virtual void SetExStyle(WindowHandle window, uint32_t style) = 0;
  virtual void SetLayeredAttributes(WindowHandle window, uint32_t colourKey, uint8_t alpha,
                                    uint32_t flags) = 0;
};

}  // namespace ravelin
