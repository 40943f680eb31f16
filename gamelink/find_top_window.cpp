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
  // The snapshot only matters for the process criterion; without one the
  // result is the same and the call far cheaper.
  std::vector<ProcessRecord> processes;
  if (!processName.empty()) processes = port.Processes();
  const std::wstring foldedName = FoldAsciiUpper(processName);

  for (const WindowRecord& window : port.VisibleTopWindows()) {
    if (!processName.empty() && !OwnedByProcessNamed(processes, window.pid, foldedName)) continue;
    if (!className.empty() && window.className != className) continue;
    if (!title.empty() && (L"'" + window.title + L"'").find(title) == std::wstring::npos) continue;
    return window.handle;
  }
  return kNoWindow;
}

WindowHandle FindProcessWindow(WindowPort& port, std::wstring_view className, int32_t pid) {
  for (const WindowRecord& window : port.VisibleTopWindows()) {
    if (window.pid == pid && window.className == className) return window.handle;
  }
  return kNoWindow;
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
