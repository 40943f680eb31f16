// Game detection: the first visible top-level window that meets every
// criterion given, and the opacity of a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gamelink/window_port.h"

namespace ravelin {

// The game's main window class; the only criterion the monitor gives.
constexpr std::wstring_view kGameWindowClass = L"ThunderRT6FormDC";

// An empty criterion means any. 0 when all three are empty (nothing is
// searched), kNoWindow when no window matches. The process name is compared
// with A-Z folded to a-z; the class byte for byte; the title criterion must
// occur in the title wrapped in single quotes, so 'x' demands the whole title.
WindowHandle FindTopWindow(WindowPort& port, std::wstring_view processName,
                           std::wstring_view className, std::wstring_view title);

// The first visible top-level window of class className that process pid
// owns; kNoWindow when it has none.
WindowHandle FindProcessWindow(WindowPort& port, std::wstring_view className, int32_t pid);

// Extended style and layered-window bits used by SetWindowAlpha.
constexpr uint32_t kExLayered = 0x80000;   // WS_EX_LAYERED
constexpr uint32_t kExTransparent = 0x20;  // WS_EX_TRANSPARENT
constexpr uint32_t kLayeredColourKey = 1;  // LWA_COLORKEY
constexpr uint32_t kLayeredAlpha = 2;      // LWA_ALPHA

// Makes the window layered with the given opacity. Without keepStyle the
// extended style becomes exactly the layered bit; with it the layered and
// transparent bits are added to the current style. Colour key 0 sets the
// alpha only; otherwise the key alone (alpha 0) or both.
void SetWindowAlpha(WindowPort& port, WindowHandle window, uint8_t alpha, uint32_t colourKey,
                    bool keepStyle);

// The opacity for slider position k: 255 - 15 * (k - 1) for k in 1..17,
// nothing otherwise.
std::optional<uint8_t> SliderAlpha(int position);

}  // namespace ravelin
