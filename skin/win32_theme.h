// A parsed skin turned into what GDI draws with, and the drawing primitives
// every skinned part shares.
#pragma once

#include <windows.h>

#include "skin/skin_format.h"

namespace skinh {

using skin::Role;

struct Theme {
  COLORREF colors[skin::kRoleCount];
  int captionButtonWidth;
  int cornerRadius;
  bool glossFaces;
  bool roundCaptionButtons;
  bool textured;
  int tileWidth, tileHeight;
  HBRUSH background;  // solid window colour, or the texture as a pattern brush
  HFONT captionFont;

  COLORREF operator[](Role role) const { return colors[static_cast<size_t>(role)]; }
};

// Makes the GDI objects of a skin; nullptr when GDI refuses.
Theme* CreateTheme(const skin::Skin& skin);
// Only for a theme that was never published.
void DestroyTheme(Theme* theme);

// The theme in force, or nullptr before the first successful attach. A theme
// is never freed: brushes handed out to controls may still be in use.
const Theme* CurrentTheme();
void PublishTheme(const Theme* theme);

COLORREF Mix(COLORREF a, COLORREF b, int percentOfB);

void Fill(HDC dc, const RECT& rect, COLORREF color);
void VerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
// A rounded outline (and fill when `fill` is not CLR_INVALID) inside `rect`.
void RoundBox(HDC dc, const RECT& rect, int radius, COLORREF border, COLORREF fill);
// A button-like face: gradient or pressed fill clipped to a rounded rect, and border.
struct FaceState {
  bool hot = false, pressed = false, disabled = false;
};
void DrawFace(HDC dc, const RECT& rect, const Theme& theme, FaceState state, COLORREF border);
// The background of the window `window` belongs to, aligned to its top-level
// window so a texture runs on seamlessly across controls.
void AlignBackground(HDC dc, HWND window, const Theme& theme);
void FillBackground(HDC dc, HWND window, const RECT& rect, const Theme& theme);

// Draws offscreen and copies to `target` when it goes out of scope.
class BufferedDc {
 public:
  BufferedDc(HDC target, const RECT& rect);
  ~BufferedDc();
  BufferedDc(const BufferedDc&) = delete;
  BufferedDc& operator=(const BufferedDc&) = delete;
  HDC dc() const { return memory_ ? memory_ : target_; }

 private:
  HDC target_;
  RECT rect_;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
};

// Selects a font for its lifetime.
class SelectedFont {
 public:
  SelectedFont(HDC dc, HFONT font) : dc_(dc), old_(font ? SelectObject(dc, font) : nullptr) {}
  ~SelectedFont() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

HFONT WindowFont(HWND window);

}  // namespace skinh
