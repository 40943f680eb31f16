#include "gamelink/find_top_window.h"

#include <algorithm>
#include <string>

namespace ravelin {
namespace {

// Only A-Z are folded: other characters (double-byte names included) compare
// as they are.
std::wstring FoldAsciiUpper(std::wstring_view text) {
  std::wstring folded(text);
  for (wchar_t& c : folded) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return folded;
}

bool TitleMatches(const std::wstring& windowTitle, std::wstring_view criterion) {
  return criterion.empty() || (L"'" + windowTitle + L"'").find(criterion) != std::wstring::npos;
}

// The system holds at most 65536 window handles: a longer walk would be
// going round in circles as windows change places.
constexpr int kWalkSteps = 65536;

// The first visible top-level window of class className for which accept
// holds, in enumeration order. The system's lookup by class ignores letter
// case, hence the exact compare, asked last as the dearest question.
template <typename Accept>
WindowHandle FirstOfClass(WindowPort& port, std::wstring_view className, Accept accept) {
  WindowHandle window = 0;
  for (int step = 0; step < kWalkSteps; ++step) {
    const WindowHandle next = port.NextTopWindowOfClass(className, window);
    if (next == 0) break;
    window = next;
    if (port.IsTopWindowVisible(window) && accept(window) && port.ClassName(window) == className) {
      return window;
    }
  }
  // No window of the class at all: that answer came in one piece.
  if (window == 0) return kNoWindow;
  // Each step of the walk sees the order of its own moment: a window that
  // moved above the walk's place (the player clicked into the game) or one
  // that vanished under it can hide the window sought. A snapshot of every
  // window, taken at once, cannot; it costs more, so it is only taken when
  // the walk met windows of the class but none that fits.
  for (const WindowRecord& record : port.VisibleTopWindows()) {
    if (record.className == className && accept(record.handle)) return record.handle;
  }
  return kNoWindow;
}

bool OwnedByProcessNamed(const std::vector<ProcessRecord>& processes, int32_t pid,
                         const std::wstring& foldedName) {
  return std::any_of(processes.begin(), processes.end(), [&](const ProcessRecord& p) {
    return p.pid == pid && FoldAsciiUpper(p.exeName) == foldedName;
  });
}

}  // namespace

WindowHandle FindTopWindow(WindowPort& port, std::wstring_view processName,
                           std::wstring_view className, std::wstring_view title) {
  if (processName.empty() && className.empty() && title.empty()) return 0;
  if (processName.empty() && !className.empty()) {
    // Only the windows of the class are looked at, not every window with
    // its owner, class and title: same order, same result, a fraction of
    // the cost (the monitor searches five times a second).
    return FirstOfClass(port, className, [&](WindowHandle window) {
      return title.empty() || TitleMatches(port.Title(window), title);
    });
  }
  // The snapshot only matters for the process criterion; without one the
  // result is the same and the call far cheaper.
  std::vector<ProcessRecord> processes;
  if (!processName.empty()) processes = port.Processes();
  const std::wstring foldedName = FoldAsciiUpper(processName);

  for (const WindowRecord& window : port.VisibleTopWindows()) {
    if (!processName.empty() && !OwnedByProcessNamed(processes, window.pid, foldedName)) continue;
    if (!className.empty() && window.className != className) continue;
    if (!TitleMatches(window.title, title)) continue;
    return window.handle;
  }
  return kNoWindow;
}

WindowHandle FindProcessWindow(WindowPort& port, std::wstring_view className, int32_t pid) {
  return FirstOfClass(port, className,
                      [&](WindowHandle window) { return port.WindowProcessId(window) == pid; });
}

void SetWindowAlpha(WindowPort& port, WindowHandle window, uint8_t alpha, uint32_t colourKey,
                    bool keepStyle) {
  const uint32_t style =
      keepStyle ? port.ExStyle(window) | kExTransparent | kExLayered : kExLayered;
  port.SetExStyle(window, style);
  uint32_t flags = kLayeredAlpha;
  if (colourKey != 0) flags = alpha == 0 ? kLayeredColourKey : kLayeredColourKey | kLayeredAlpha;
  port.SetLayeredAttributes(window, colourKey, alpha, flags);
}

std::optional<uint8_t> SliderAlpha(int position) {
  if (position < 1 || position > 17) return std::nullopt;
  return static_cast<uint8_t>(255 - 15 * (position - 1));
}

}  // namespace ravelin
