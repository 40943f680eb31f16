#include "skin/win32_theme.h"

#include <atomic>
#include <new>

namespace skinh {
namespace {

std::atomic<const Theme*> gTheme{nullptr};

COLORREF ToColorRef(skin::Rgb c) {
  return RGB(c.r, c.g, c.b);
}

HBRUSH CreateTileBrush(const skin::Tile& tile) {
  // A packed DIB: header then 32-bit pixels, rows bottom up.
  const size_t size = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(tile.width) * tile.height * 4;
  auto* packed = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
  if (!packed) return nullptr;
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(packed);
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = tile.width;
  header->biHeight = tile.height;
  header->biPlanes = 1;
  header->biBitCount = 32;
  header->biCompression = BI_RGB;
  uint8_t* pixels = packed + sizeof(BITMAPINFOHEADER);
  for (int y = 0; y < tile.height; ++y) {
    const uint8_t* src = &tile.rgb[static_cast<size_t>(y) * tile.width * 3];
    uint8_t* dst = pixels + static_cast<size_t>(tile.height - 1 - y) * tile.width * 4;
    for (int x = 0; x < tile.width; ++x) {
      dst[4 * x] = src[3 * x + 2];
      dst[4 * x + 1] = src[3 * x + 1];
      dst[4 * x + 2] = src[3 * x];
      dst[4 * x + 3] = 0;
    }
  }
  HBRUSH brush = CreateDIBPatternBrushPt(packed, DIB_RGB_COLORS);  // copies the pixels
  HeapFree(GetProcessHeap(), 0, packed);
  return brush;
}

}  // namespace

namespace {

// The DPI calls of Windows 10 1607 and later, looked up by the first attach
// (CreateTheme) before any theme is published; painting reads them after it
// (the theme's release/acquire orders that). No function-local statics: their
// thread-safe guards would pull the C++ runtime's exception support in.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
bool gDpiReady = false;
int gSystemDpi = 96;
GetDpiForWindowFn gGetDpiForWindow = nullptr;
GetSystemMetricsForDpiFn gGetSystemMetricsForDpi = nullptr;

void LookUpDpi() {
  if (gDpiReady) return;
  if (HDC screen = GetDC(nullptr)) {
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    if (dpi > 0) gSystemDpi = dpi;
    ReleaseDC(nullptr, screen);
  }
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    gGetDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    gGetSystemMetricsForDpi = reinterpret_cast<GetSystemMetricsForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetSystemMetricsForDpi")));
  }
  gDpiReady = true;
}

}  // namespace

Theme* CreateTheme(const skin::Skin& skin) {
  LookUpDpi();
  void* memory = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Theme));
  if (!memory) return nullptr;
  auto* theme = new (memory) Theme{};
  for (size_t i = 0; i < skin::kRoleCount; ++i) theme->colors[i] = ToColorRef(skin.colors[i]);
  theme->captionButtonWidth = skin.metrics.captionButtonWidth;
  theme->cornerRadius = skin.metrics.cornerRadius;
  theme->glossFaces = skin.metrics.flags & skin::kFlagGlossFaces;
  theme->roundCaptionButtons = skin.metrics.flags & skin::kFlagRoundCaptionButtons;
  theme->textured = skin.tile.width > 0;
  theme->tileWidth = skin.tile.width;
  theme->tileHeight = skin.tile.height;
  theme->background =
      theme->textured ? CreateTileBrush(skin.tile) : CreateSolidBrush((*theme)[Role::kWindow]);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW caption{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    caption = metrics.lfCaptionFont;
  } else {
    caption.lfHeight = -12;
    lstrcpyW(caption.lfFaceName, L"Tahoma");
  }
  caption.lfWeight = FW_BOLD;
  theme->captionLogFont = caption;
  theme->captionDpi = SystemDpi();
  theme->captionFont = CreateFontIndirectW(&caption);
  if (!theme->background || !theme->captionFont) {
    DestroyTheme(theme);
    return nullptr;
  }
  return theme;
}

void DestroyTheme(Theme* theme) {
  if (!theme) return;
  if (theme->background) DeleteObject(theme->background);
  if (theme->captionFont) DeleteObject(theme->captionFont);
  HeapFree(GetProcessHeap(), 0, theme);
}

const Theme* CurrentTheme() {
  return gTheme.load(std::memory_order_acquire);
}
void PublishTheme(const Theme* theme) {
  gTheme.store(theme, std::memory_order_release);
}

int SystemDpi() {
  return gSystemDpi;
}

int WindowDpi(HWND window) {
  // Before Windows 10 1607 every window has the system DPI.
  const UINT dpi = gGetDpiForWindow && window ? gGetDpiForWindow(window) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : gSystemDpi;
}

int SystemMetric(int index, int dpi) {
  if (dpi == gSystemDpi) return GetSystemMetrics(index);
  if (gGetSystemMetricsForDpi) return gGetSystemMetricsForDpi(index, static_cast<UINT>(dpi));
  return MulDiv(GetSystemMetrics(index), dpi, gSystemDpi);
}

CaptionFont::CaptionFont(const Theme& theme, int dpi) : font_(theme.captionFont) {
  if (dpi == theme.captionDpi) return;
  LOGFONTW scaled = theme.captionLogFont;
  scaled.lfHeight = MulDiv(scaled.lfHeight, dpi, theme.captionDpi);
  if (HFONT font = CreateFontIndirectW(&scaled)) {
    font_ = font;
    own_ = true;
  }
}

CaptionFont::~CaptionFont() {
  if (own_) DeleteObject(font_);
}

COLORREF Mix(COLORREF a, COLORREF b, int p) {
  auto ch = [p](int x, int y) { return (x * (100 - p) + y * p + 50) / 100; };
  return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)),
             ch(GetBValue(a), GetBValue(b)));
}

void Fill(HDC dc, const RECT& rect, COLORREF color) {
  COLORREF old = SetDCBrushColor(dc, color);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  SetDCBrushColor(dc, old);
}

void VerticalGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
  const int h = rect.bottom - rect.top;
  if (h <= 0) return;
  if (top == bottom) return Fill(dc, rect, top);
  // One call instead of a fill per row: paints are most of the start-up cost.
  auto vertex = [](LONG x, LONG y, COLORREF c) {
    return TRIVERTEX{x,
                     y,
                     static_cast<COLOR16>(GetRValue(c) << 8),
                     static_cast<COLOR16>(GetGValue(c) << 8),
                     static_cast<COLOR16>(GetBValue(c) << 8),
                     0};
  };
  TRIVERTEX ends[2] = {vertex(rect.left, rect.top, top), vertex(rect.right, rect.bottom, bottom)};
  GRADIENT_RECT span{0, 1};
  // gdi32's own entry (msimg32's GradientFill only forwards to it): msimg32
  // is no KnownDLL, and a file of that name beside the exe would be loaded.
  GdiGradientFill(dc, ends, 2, &span, 1, GRADIENT_FILL_RECT_V);
}

void RoundBox(HDC dc, const RECT& rect, int radius, COLORREF border, COLORREF fill) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(fill == CLR_INVALID ? NULL_BRUSH : DC_BRUSH));
  COLORREF oldPenColor = SetDCPenColor(dc, border);
  COLORREF oldBrushColor = SetDCBrushColor(dc, fill == CLR_INVALID ? 0 : fill);
  if (radius > 0)
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 2 * radius, 2 * radius);
  else
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SetDCPenColor(dc, oldPenColor);
  SetDCBrushColor(dc, oldBrushColor);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

void DrawFace(HDC dc, const RECT& rect, const Theme& t, FaceState state, COLORREF border, int dpi) {
  const int radius = Px(t.cornerRadius, dpi);
  HRGN clip = radius > 0 ? CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1,
                                              2 * radius, 2 * radius)
                         : nullptr;
  const int saved = SaveDC(dc);
  if (clip) {
    // Narrow any clip the DC already has; with none, the rounded rect is the clip.
    HRGN current = CreateRectRgn(0, 0, 0, 0);
    if (current && GetClipRgn(dc, current) == 1)
      ExtSelectClipRgn(dc, clip, RGN_AND);
    else
      SelectClipRgn(dc, clip);
    if (current) DeleteObject(current);
  }
  if (state.pressed) {
    Fill(dc, rect, t[Role::kFacePressed]);
  } else {
    COLORREF top = t[state.hot ? Role::kFaceHotTop : Role::kFaceTop];
    COLORREF bottom = t[state.hot ? Role::kFaceHotBottom : Role::kFaceBottom];
    if (state.disabled) {
      top = Mix(top, t[Role::kWindow], 50);
      bottom = Mix(bottom, t[Role::kWindow], 50);
    }
    if (t.glossFaces) {
      // Two tones: a light upper half over the gradient's lower half.
      RECT upper = rect, lower = rect;
      upper.bottom = lower.top = rect.top + (rect.bottom - rect.top) / 2;
      VerticalGradient(dc, upper, top, Mix(top, bottom, 40));
      VerticalGradient(dc, lower, Mix(top, bottom, 75), bottom);
    } else {
      VerticalGradient(dc, rect, top, bottom);
    }
  }
  RestoreDC(dc, saved);
  if (clip) DeleteObject(clip);
  RoundBox(dc, rect, radius, state.disabled ? Mix(border, t[Role::kWindow], 50) : border,
           CLR_INVALID);
}

void AlignBackground(HDC dc, HWND window, const Theme& theme) {
  if (!theme.textured) return;
  POINT origin{0, 0};
  MapWindowPoints(window, GetAncestor(window, GA_ROOT), &origin, 1);
  // The brush origin is where the tile starts in this DC's device space.
  SetBrushOrgEx(dc, -(origin.x % theme.tileWidth), -(origin.y % theme.tileHeight), nullptr);
}

void FillBackground(HDC dc, HWND window, const RECT& rect, const Theme& theme) {
  AlignBackground(dc, window, theme);
  FillRect(dc, &rect, theme.background);
}

BufferedDc::BufferedDc(HDC target, const RECT& rect) : target_(target), rect_(rect) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  memory_ = CreateCompatibleDC(target);
  if (!memory_) return;
  bitmap_ = CreateCompatibleBitmap(target, w, h);
  if (!bitmap_) {
    DeleteDC(memory_);
    memory_ = nullptr;
    return;
  }
  oldBitmap_ = SelectObject(memory_, bitmap_);
  SetWindowOrgEx(memory_, rect.left, rect.top, nullptr);
}

BufferedDc::~BufferedDc() {
  if (!memory_) return;
  BitBlt(target_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top,
         memory_, rect_.left, rect_.top, SRCCOPY);
  SelectObject(memory_, oldBitmap_);
  DeleteObject(bitmap_);
  DeleteDC(memory_);
}

HFONT WindowFont(HWND window) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace skinh
