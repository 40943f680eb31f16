#include "ui/win32_artwork.h"

#include <iterator>

namespace ravelin {
namespace {

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  const RECT rect{left, top, right, bottom};
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A bevelled frame: light on the top-left edges, dark on the bottom-right.
void Bevel(HDC dc, int left, int top, int right, int bottom, COLORREF light, COLORREF dark) {
  Fill(dc, left, top, right, top + 1, light);
  Fill(dc, left, top, left + 1, bottom, light);
  Fill(dc, left, bottom - 1, right, bottom, dark);
  Fill(dc, right - 1, top, right, bottom, dark);
}

// An equipment slot: a sunken square with a faint diamond inside.
void Slot(HDC dc, int x, int y, int size) {
  Fill(dc, x, y, x + size, y + size, RGB(0x24, 0x1C, 0x14));
  Bevel(dc, x, y, x + size, y + size, RGB(0x10, 0x0C, 0x08), RGB(0x9C, 0x84, 0x5C));
  const int c = size / 2;
  const POINT diamond[] = {
      {x + c, y + 6}, {x + size - 6, y + c}, {x + c, y + size - 6}, {x + 6, y + c}};
  SetDCPenColor(dc, RGB(0x4C, 0x3E, 0x2C));
  SetDCBrushColor(dc, RGB(0x30, 0x26, 0x1A));
  Polygon(dc, diamond, static_cast<int>(std::size(diamond)));
}

void Text(HDC dc, int x, int y, const wchar_t* text, COLORREF colour) {
  SetTextColor(dc, colour);
  TextOutW(dc, x, y, text, lstrlenW(text));
}

void DrawFigure(HDC dc) {
  // A standing warrior in silhouette, shaded from a lighter core outward.
  const COLORREF cloak = RGB(0x3A, 0x30, 0x48);
  const COLORREF armour = RGB(0x8C, 0x7C, 0x64);
  SetDCPenColor(dc, RGB(0x18, 0x12, 0x0C));
  SetDCBrushColor(dc, cloak);
  const POINT cape[] = {{98, 96}, {136, 96}, {156, 250}, {78, 250}};
  Polygon(dc, cape, static_cast<int>(std::size(cape)));
  SetDCBrushColor(dc, armour);
  const POINT body[] = {{100, 100}, {134, 100}, {142, 170}, {130, 176}, {104, 176}, {92, 170}};
  Polygon(dc, body, static_cast<int>(std::size(body)));
  SetDCBrushColor(dc, RGB(0x5C, 0x50, 0x40));
  const POINT legs[] = {{104, 176}, {116, 176}, {114, 236}, {102, 236}};
  Polygon(dc, legs, static_cast<int>(std::size(legs)));
  const POINT legs2[] = {{118, 176}, {130, 176}, {132, 236}, {120, 236}};
  Polygon(dc, legs2, static_cast<int>(std::size(legs2)));
  SetDCBrushColor(dc, RGB(0xD8, 0xB8, 0x90));
  Ellipse(dc, 104, 66, 130, 96);  // head
  SetDCBrushColor(dc, RGB(0xB0, 0x98, 0x60));
  const POINT helmet[] = {{102, 78}, {117, 58}, {132, 78}};
  Polygon(dc, helmet, static_cast<int>(std::size(helmet)));
  // A sword held down along the right side.
  SetDCBrushColor(dc, RGB(0xD0, 0xD4, 0xDC));
  const POINT blade[] = {{146, 120}, {151, 120}, {151, 224}, {148, 232}, {146, 224}};
  Polygon(dc, blade, static_cast<int>(std::size(blade)));
  SetDCBrushColor(dc, RGB(0xC8, 0xA0, 0x30));
  Rectangle(dc, 140, 114, 158, 120);
}

}  // namespace

HBITMAP DrawCharacterPanel(HDC reference) {
  HDC dc = CreateCompatibleDC(reference);
  if (!dc) return nullptr;
  HBITMAP bitmap = CreateCompatibleBitmap(reference, kCharacterPanelWidth, kCharacterPanelHeight);
  if (!bitmap) {
    DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
  HFONT font =
      CreateFontW(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);

  const int w = kCharacterPanelWidth;
  const int h = kCharacterPanelHeight;
  // Parchment-dark background with a vertical shade and a double frame.
  for (int y = 0; y < h; ++y) {
    const int shade = 0x38 - y * 0x18 / h;
    Fill(dc, 0, y, w, y + 1, RGB(shade, shade * 3 / 4, shade / 2));
  }
  Bevel(dc, 0, 0, w, h, RGB(0xC8, 0xA8, 0x70), RGB(0x40, 0x30, 0x18));
  Bevel(dc, 4, 4, w - 4, h - 4, RGB(0x40, 0x30, 0x18), RGB(0xC8, 0xA8, 0x70));

  // Title bar.
  Fill(dc, 8, 8, w - 8, 30, RGB(0x5C, 0x40, 0x20));
  Bevel(dc, 8, 8, w - 8, 30, RGB(0xE0, 0xC0, 0x80), RGB(0x28, 0x1C, 0x0C));
  Text(dc, w / 2 - 24, 13, L"人物状态", RGB(0xF8, 0xE0, 0x98));

  // The figure framed by equipment slots, three on each side.
  Fill(dc, 54, 44, 180, 256, RGB(0x1A, 0x14, 0x10));
  Bevel(dc, 54, 44, 180, 256, RGB(0x10, 0x0C, 0x08), RGB(0x9C, 0x84, 0x5C));
  DrawFigure(dc);
  for (int i = 0; i < 3; ++i) {
    Slot(dc, 14, 52 + i * 68, 34);
    Slot(dc, w - 48, 52 + i * 68, 34);
  }
  Slot(dc, 70, 262, 30);
  Slot(dc, 134, 262, 30);

  // Attribute lines with value bars.
  static constexpr const wchar_t* kLines[] = {L"等级", L"生命", L"魔法", L"攻击",
                                              L"魔法", L"防御", L"魔防"};
  static constexpr COLORREF kBars[] = {
      RGB(0xE0, 0xC0, 0x40), RGB(0xD0, 0x30, 0x30), RGB(0x30, 0x70, 0xE0), RGB(0xE0, 0x80, 0x30),
      RGB(0x80, 0x50, 0xD0), RGB(0x90, 0x90, 0x90), RGB(0x40, 0xB0, 0x60)};
  for (int i = 0; i < static_cast<int>(std::size(kLines)); ++i) {
    const int y = 304 + i * 19;
    Text(dc, 18, y, kLines[i], RGB(0xE8, 0xD8, 0xB0));
    Fill(dc, 60, y + 3, w - 18, y + 12, RGB(0x18, 0x12, 0x0C));
    Fill(dc, 61, y + 4, 61 + (w - 80) * (9 - i) / 10, y + 11, kBars[i]);
  }

  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace ravelin
