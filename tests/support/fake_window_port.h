// Windows and processes in memory, in a chosen enumeration order, with the
// opacity calls recorded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gamelink/window_port.h"
#include "ui/threads.h"

namespace ravelin::testing {

class FakeWindowPort : public WindowPort {
 public:
  // Appends a top-level window at the end of the enumeration order.
  WindowHandle AddWindow(int32_t pid, std::wstring className, std::wstring title = L"",
                         bool visible = true);
  void RemoveWindow(WindowHandle window);
  void SetVisible(WindowHandle window, bool visible);
  void AddProcess(int32_t pid, std::wstring exeName, int32_t parentPid = 0);
  // The window disappears once a search has found it: right after the
  // enumeration that lists it, or at the first question about it after a
  // lookup by class gave it, as when the game exits in the middle of a cycle.
  void RemoveOnceFound(WindowHandle window);
  // Moves the window to the front of the enumeration order: at once, or just
  // before the n-th lookup by class from now (1: the next), as when the
  // player clicks into it while a walk is under way.
  void MoveToFront(WindowHandle window);
  void MoveToFrontAtLookup(WindowHandle window, int lookup);

  struct Opacity {
    uint32_t exStyle = 0;
    bool layered = false;  // SetLayeredAttributes was called
    uint32_t colourKey = 0;
    uint8_t alpha = 0;
    uint32_t flags = 0;
    int styleWrites = 0;
    int attributeWrites = 0;
  };
  Opacity OpacityOf(WindowHandle window) const;
  void SetExStyleDirectly(WindowHandle window, uint32_t style);  // as the system would
  int SnapshotCount() const;
  int EnumerationCount() const;

  std::vector<WindowRecord> VisibleTopWindows() override;
  std::vector<ProcessRecord> Processes() override;
  // Case-blind, as the system's lookup by class name.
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
  struct Window {
    WindowRecord record;
    bool visible = true;
    bool removeOnceFound = false;
    bool found = false;  // given by a lookup by class
  };
  Window* Find(WindowHandle window);
  // Find, after removing the window if it was to go once found.
  Window* Ask(WindowHandle window);
  void MoveToFrontLocked(WindowHandle window);

  mutable Mutex mutex_;
  std::vector<Window> windows_;
  std::vector<ProcessRecord> processes_;
  std::map<WindowHandle, Opacity> opacity_;
  WindowHandle nextHandle_ = 0x10010;
  int snapshots_ = 0;
  WindowHandle moving_ = 0;
  int lookupsBeforeMove_ = 0;
  int enumerations_ = 0;
};

}  // namespace ravelin::testing
