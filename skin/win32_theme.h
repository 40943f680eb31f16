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
  HFONT captionFont;  // at captionDpi, the system DPI
  LOGFONTW captionLogFont;
  int captionDpi;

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

// DPI. A skin's metrics and our own pixel counts are for 96 DPI; a window on
// a monitor with another DPI (the program is per-monitor aware) gets them
// scaled by dpi / 96, rounded as MulDiv rounds (to nearest, halves away from
// zero). At 96 DPI every value is the one given.
int SystemDpi();
int WindowDpi(HWND window);  // the window's monitor's DPI, or the system DPI
inline int Px(int pixels96, int dpi) {
  return MulDiv(pixels96, dpi, 96);
}
// GetSystemMetrics for a DPI (the system's own value at the system DPI).
int SystemMetric(int index, int dpi);

// The caption font at a DPI, made for the occasion when it is not the
// theme's own.
class CaptionFont {
 public:
  CaptionFont(const Theme& theme, int dpi);
  ~CaptionFont();
  CaptionFont(const CaptionFont&) = delete;
  CaptionFont& operator=(const CaptionFont&) = delete;
  HFONT get() const { return font_; }

 private:
  HFONT font_;
  bool own_ = false;
};

COLORREF Mix(COLORREF a, COLORREF b, int percentOfB);

void Fill(HDC dc, const RECT& rect, COLORREF color);
void VerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
// A rounded outline (and fill when `fill` is not CLR_INVALID) inside `rect`.
void RoundBox(HDC dc, const RECT& rect, int radius, COLORREF border, COLORREF fill);
// A button-like face: gradient or pressed fill clipped to a rounded rect, and border.
struct FaceState {
  bool hot = false, pressed = false, disabled = false;
};
void DrawFace(HDC dc, const RECT& rect, const Theme& theme, FaceState state, COLORREF border,
              int dpi);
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
