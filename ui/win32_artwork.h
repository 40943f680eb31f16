// Our own artwork, drawn in code: the picture of a character panel shown in
// 图片框3 (the program icon is a resource made by scripts/make_icon.py).
#pragma once

#include <windows.h>

namespace ravelin {

inline constexpr int kCharacterPanelWidth = 234;
inline constexpr int kCharacterPanelHeight = 446;

// A 234 x 446 bitmap compatible with the given device context; the caller
// owns it (DeleteObject). Null when GDI is out of resources.
HBITMAP DrawCharacterPanel(HDC reference);

}  // namespace ravelin
