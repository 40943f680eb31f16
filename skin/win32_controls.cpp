// Controls: push buttons, check boxes, radio buttons, group boxes, borders of
// edit and list boxes, drop-down lists, the tab control, and the backgrounds
// and colour answers of the windows that hold them (sliders are drawn
// through their parent's custom-draw notification).
#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include "skin/win32_engine.h"

namespace skinh {
namespace {

// Paints standard controls in the theme's colours in place of their own look. ControlMessage takes
// a control's messages: painting goes through Paint to the routine for its kind, while a message
// that changes the look first runs through CallOriginal and is then drawn over or invalidated.
// ParentMessage does the same for the window that holds the controls: colour answers, background
// and slider parts. Both return a result when they have dealt with a message and nullopt to leave
// it to the caller. WindowState carries the control's kind, the hover flag and the hot tab from
// one message to the next.
bool FocusHidden(HWND window) {
  return SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS;
}
// While keyboard cues are hidden, DT_HIDEPREFIX drops the & of a caption without underlining the
// letter after it.
UINT PrefixFlag(HWND window) {
  return (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
}

// Yields at most size - 1 characters, so the 256-character buffers below cut a caption after 255.
int WindowText(HWND window, wchar_t* buffer, int size) {
  return GetWindowTextW(window, buffer, size);
}

// --- push buttons, check boxes, radio buttons ---

void PaintPushButton(HWND w, HDC target, const WindowState& s, const Theme& t) {
  RECT r;
  GetClientRect(w, &r);
  const int dpi = WindowDpi(w);
  BufferedDc buffer(target, r);
  HDC dc = buffer.dc();
  HBRUSH back = ControlColors(w, dc, WM_CTLCOLORBTN);
  // The background goes down first because a face with rounded corners does not cover the whole
  // rectangle.
  FillRect(dc, &r, back);
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  const LRESULT state = SendMessageW(w, BM_GETSTATE, 0, 0);
  // A check box or radio button styled as a push button has no mark, so it shows its state by
  // staying pressed.
  const bool checkedLikePush = (style & BS_PUSHLIKE) && (state & (BST_CHECKED | BST_INDETERMINATE));
  FaceState face{s.hot, (state & BST_PUSHED) != 0 || checkedLikePush, !IsWindowEnabled(w)};
  // The button type is a number in the low bits, not a flag, hence mask and compare:
  // BS_AUTOCHECKBOX is 3 and would pass a plain bit test for BS_DEFPUSHBUTTON, which is 1.
  const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  DrawFace(dc, r, t, face, isDefault ? t[Role::kFocus] : t[Role::kFaceBorder], dpi);
  // A second ring one pixel inside the border marks the default button. Its radius is one smaller
  // so that both curves run parallel, and a square corner stays at 0.
  if (isDefault && !face.disabled) {
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    const int radius = Px(t.cornerRadius, dpi);
    RoundBox(dc, inner, radius > 0 ? radius - 1 : 0, Mix(t[Role::kFocus], t[Role::kFaceTop], 50),
             CLR_INVALID);
  }
  wchar_t text[256];
  const int length = WindowText(w, text, 256);
  RECT textRect = r;
  InflateRect(&textRect, -Px(4, dpi), -Px(2, dpi));
  if (face.pressed) OffsetRect(&textRect, Px(1, dpi), Px(1, dpi));
  SelectedFont font(dc, WindowFont(w));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, face.disabled ? t[Role::kDisabledText] : t[Role::kFaceText]);
  // BS_CENTER is the bits of BS_LEFT and BS_RIGHT together, so the masked value has to be compared
  // whole. Neither bit or both bits mean centred.
  UINT align = (style & BS_CENTER) == BS_LEFT    ? DT_LEFT
               : (style & BS_CENTER) == BS_RIGHT ? DT_RIGHT
                                                 : DT_CENTER;
  // DT_VCENTER works for single lines only, so wrapped text is measured first and moved down by
  // half the spare height: 24 pixels of text in a 40-pixel rectangle start 8 lower.
  if (style & BS_MULTILINE) {
    RECT measure = textRect;
    DrawTextW(dc, text, length, &measure, DT_CALCRECT | DT_WORDBREAK | align);
    OffsetRect(&textRect, 0,
               ((textRect.bottom - textRect.top) - (measure.bottom - measure.top)) / 2);
    DrawTextW(dc, text, length, &textRect, DT_WORDBREAK | align | PrefixFlag(w));
  } else {
    DrawTextW(dc, text, length, &textRect, DT_SINGLELINE | DT_VCENTER | align | PrefixFlag(w));
  }
  if (GetFocus() == w && !FocusHidden(w)) {
    RECT focus = r;
    InflateRect(&focus, -Px(3, dpi), -Px(3, dpi));
    // DrawFocusRect combines its dots with the pixels below using the DC's text and background
    // colours; black and white give the usual inverted dots.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &focus);
  }
}

// Draws check boxes and radio buttons alike except for the shape of the mark. The order matters:
// background, mark, caption, then the focus rectangle, which needs the caption's measured size.
void PaintCheck(HWND w, HDC target, const WindowState& s, const Theme& t, bool radio) {
  RECT r;
  GetClientRect(w, &r);
  const int dpi = WindowDpi(w);
  BufferedDc buffer(target, r);
  HDC dc = buffer.dc();
  HBRUSH back = ControlColors(w, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &r, back);
  // Read after ControlColors has prepared the DC and before anything below changes it, so a text
  // colour chosen for this control reaches the caption.
  const COLORREF ownText = GetTextColor(dc);
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  const LRESULT state = SendMessageW(w, BM_GETSTATE, 0, 0);
  const bool disabled = !IsWindowEnabled(w);
  const bool pressed = state & BST_PUSHED;
  const int box = Px(13, dpi);
  const bool boxRight = (style & BS_LEFTTEXT) || (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_RIGHT);
  // Centres the box in the height: a control 22 pixels high with a 13-pixel box gives (22 - 13) /
  // 2 = 4.
  const int top = (r.top + r.bottom - box) / 2;
  RECT mark =
      boxRight ? RECT{r.right - box, top, r.right, top + box} : RECT{0, top, box, top + box};

  // Pressed wins over hot. Disabled is applied afterwards, as a blend of whatever was chosen with
  // the window colour.
  COLORREF fill = pressed ? Mix(t[Role::kCheckBack], t[Role::kFacePressed], 50)
                  : s.hot ? Mix(t[Role::kCheckBack], t[Role::kFaceHotBottom], 40)
                          : t[Role::kCheckBack];
  COLORREF border = s.hot || pressed ? t[Role::kEditBorderHot] : t[Role::kEditBorder];
  COLORREF ink = t[Role::kCheckMark];
  if (disabled) {
    fill = Mix(fill, t[Role::kWindow], 60);
    border = Mix(border, t[Role::kWindow], 50);
    ink = Mix(ink, t[Role::kWindow], 50);
  }
  if (radio) {
    // The stock DC pen and brush take new colours without creating objects, so nothing needs
    // deleting; the old pair is only selected back.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCPenColor(dc, border);
    SetDCBrushColor(dc, fill);
    Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
    if (state & BST_CHECKED) {
      SetDCPenColor(dc, ink);
      SetDCBrushColor(dc, ink);
      // At 96 dpi this leaves a dot 13 - 2 * 4 = 5 pixels wide in the middle of the circle.
      const int inset = Px(4, dpi);
      Ellipse(dc, mark.left + inset, mark.top + inset, mark.right - inset, mark.bottom - inset);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  } else {
    RoundBox(dc, mark, Px(2, dpi), border, fill);
    if (state & BST_CHECKED) {
      // The tick needs a thicker line than the stock pen gives. The pen is ours, and must be out
      // of the DC before it is deleted.
      HPEN pen = CreatePen(PS_SOLID, Px(2, dpi), ink);
      HGDIOBJ old = SelectObject(dc, pen);
      POINT tick[] = {{mark.left + Px(3, dpi), mark.top + Px(6, dpi)},
                      {mark.left + Px(5, dpi), mark.top + Px(9, dpi)},
                      {mark.left + Px(10, dpi), mark.top + Px(3, dpi)}};
      Polyline(dc, tick, 3);
      SelectObject(dc, old);
      DeleteObject(pen);
    } else if (state & BST_INDETERMINATE) {
      // The third state shows a filled square, 13 - 2 * 3 = 7 pixels wide at 96 dpi.
      RECT inner = mark;
      InflateRect(&inner, -Px(3, dpi), -Px(3, dpi));
      Fill(dc, inner, ink);
    }
  }

  wchar_t text[256];
  const int length = WindowText(w, text, 256);
  RECT textRect = r;
  if (boxRight)
    textRect.right -= box + Px(4, dpi);
  else
    textRect.left += box + Px(4, dpi);
  SelectedFont font(dc, WindowFont(w));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? t[Role::kDisabledText] : ownText);
  const UINT flags = (style & BS_MULTILINE ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER) |
                     (boxRight ? DT_RIGHT : DT_LEFT) | PrefixFlag(w);
  // Measured in a copy because DT_CALCRECT rewrites the rectangle. The size serves both the
  // centring of wrapped text and the focus rectangle.
  RECT measure = textRect;
  DrawTextW(dc, text, length, &measure, flags | DT_CALCRECT);
  if (style & BS_MULTILINE)
    OffsetRect(&textRect, 0,
               ((textRect.bottom - textRect.top) - (measure.bottom - measure.top)) / 2);
  DrawTextW(dc, text, length, &textRect, flags);
  if (GetFocus() == w && !FocusHidden(w) && length > 0) {
    // The focus rectangle hugs the caption with one pixel to spare. With the box on the left, a
    // height of 22 and text of 40 by 14 at x = 17, it runs from 16 to 58 and from 3 to 19.
    RECT focus{textRect.left - 1, (r.top + r.bottom - (measure.bottom - measure.top)) / 2 - 1,
               textRect.left + (measure.right - measure.left) + 1, 0};
    focus.bottom = focus.top + (measure.bottom - measure.top) + 2;
    // The text is right-aligned in this layout, so the rectangle moves over by the unused width.
    if (boxRight)
      OffsetRect(&focus, (textRect.right - textRect.left) - (measure.right - measure.left), 0);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &focus);
  }
}

// Group boxes draw their background, outline and caption. The controls they
// hold are siblings above them (clipped out of this DC), and a parent with
// WS_CLIPCHILDREN never paints under the box, so the box must fill itself.
void PaintGroupBox(HWND w, HDC dc, const Theme& t) {
  const int dpi = WindowDpi(w);
  const int radius = Px(t.cornerRadius, dpi);
  RECT r;
  GetClientRect(w, &r);
  wchar_t text[256];
  const int length = WindowText(w, text, 256);
  SelectedFont font(dc, WindowFont(w));
  HBRUSH back = ControlColors(w, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &r, back);
  COLORREF ink = GetTextColor(dc);
  // Only the theme's ordinary text colour gives way to the group colour; any other colour found in
  // the DC stays. The disabled colour then overrides both.
  if (ink == t[Role::kText]) ink = t[Role::kGroupText];
  if (!IsWindowEnabled(w)) ink = t[Role::kDisabledText];
  SIZE extent{0, 0};
  // The line height comes from the font, not from the text, so a box without a caption gets its
  // outline at the same place.
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  if (length > 0) GetTextExtentPoint32W(dc, text, length, &extent);
  RECT outline = r;
  // The top line runs through the middle of the caption: a font height of 16 puts it at 8.
  outline.top += metrics.tmHeight / 2;
  // The caption starts 8 pixels in and is 4 wider than its text; drawing the text 2 pixels further
  // right leaves 2 on either side.
  RECT caption{Px(8, dpi), 0, Px(8, dpi) + extent.cx + Px(4, dpi), metrics.tmHeight};
  if (length > 0) {
    // With the caption cut out of the clip region, the outline breaks off on both sides of it. The
    // clip must be restored before the caption itself is drawn.
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, caption.left, caption.top, caption.right, caption.bottom);
    RoundBox(dc, outline, radius, t[Role::kGroupBorder], CLR_INVALID);
    RestoreDC(dc, saved);
    FillRect(dc, &caption, back);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    RECT textRect = caption;
    textRect.left += Px(2, dpi);
    DrawTextW(dc, text, length, &textRect, DT_SINGLELINE | DT_LEFT | DT_TOP | PrefixFlag(w));
  } else {
    RoundBox(dc, outline, radius, t[Role::kGroupBorder], CLR_INVALID);
  }
}

// --- borders of edit and list boxes ---

void PaintBorder(HWND w, HDC dc, const WindowState& s, const Theme& t) {
  // The DC must start at the window's corner, not at the client area's, since the coordinates
  // below count from the outer frame. Windows without a border style are left alone.
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(w, GWL_EXSTYLE);
  if (!(style & WS_BORDER) && !(exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) return;
  RECT outer, inner;
  GetWindowRect(w, &outer);
  GetClientRect(w, &inner);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  // The width of the left frame, taken as the frame's thickness on every side. Zero means there is
  // no frame to paint.
  const int inset = origin.x - outer.left;
  if (inset <= 0) return;
  const RECT all{0, 0, outer.right - outer.left, outer.bottom - outer.top};
  const bool disabled = !IsWindowEnabled(w);
  COLORREF line =
      (s.hot || GetFocus() == w) && !disabled ? t[Role::kEditBorderHot] : t[Role::kEditBorder];
  if (disabled) line = Mix(line, t[Role::kWindow], 40);
  if (inset > 1) {
    // The rings between our line and the client area take the box's own colour.
    wchar_t name[16] = {};
    GetClassNameW(w, name, 16);
    // Windows asks for the colours of a disabled or read-only edit as if it were a label, so the
    // ring has to ask the same way to match the inside.
    UINT message = WM_CTLCOLORLISTBOX;
    if (CompareStringOrdinal(name, -1, WC_EDITW, -1, TRUE) == CSTR_EQUAL)
      message = (disabled || (style & ES_READONLY)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    const bool dropDown = CompareStringOrdinal(name, -1, L"ComboLBox", -1, TRUE) == CSTR_EQUAL;
    HBRUSH brush = dropDown ? GetSysColorBrush(COLOR_WINDOW) : ControlColors(w, dc, message);
    const int saved = SaveDC(dc);
    // Cutting out the inside leaves just the rings to fill. With a frame of 2 on a box of 100 by
    // 76 the hole runs from 2 to 98 and the band from 1 to 99, which leaves one pixel all round.
    RECT hole = all;
    InflateRect(&hole, -inset, -inset);
    ExcludeClipRect(dc, hole.left, hole.top, hole.right, hole.bottom);
    // Scroll bars sit inside the ring and keep their pixels.
    RECT band = all;
    InflateRect(&band, -1, -1);
    FillRect(dc, &band, brush);
    RestoreDC(dc, saved);
  }
  // Drawn last, on the outermost pixel that the band leaves free.
  RoundBox(dc, all, 0, line, CLR_INVALID);
}

// Paints at once rather than waiting for the next WM_NCPAINT, which a change of hover or focus
// alone need not bring.
void PaintBorderNow(HWND w, const WindowState& s, const Theme& t) {
  if (!IsWindowVisible(w)) return;
  if (HDC dc = GetWindowDC(w)) {
    PaintBorder(w, dc, s, t);
    ReleaseDC(w, dc);
  }
}

// --- drop-down lists ---

void PaintCombo(HWND w, HDC target, const WindowState& s, const Theme& t) {
  RECT r;
  GetClientRect(w, &r);
  const int dpi = WindowDpi(w);
  BufferedDc buffer(target, r);
  HDC dc = buffer.dc();
  FillRect(dc, &r, ControlColors(w, dc, WM_CTLCOLORSTATIC));
  const bool disabled = !IsWindowEnabled(w);
  const bool dropped = SendMessageW(w, CB_GETDROPPEDSTATE, 0, 0);
  const bool focused = GetFocus() == w;
  DrawFace(
      dc, r, t, FaceState{s.hot, false, disabled},
      (s.hot || focused || dropped) && !disabled ? t[Role::kEditBorderHot] : t[Role::kEditBorder],
      dpi);
  const int arrowWidth = SystemMetric(SM_CXVSCROLL, dpi);
  RECT arrow{r.right - arrowWidth, r.top + 1, r.right - 1, r.bottom - 1};
  // An open list is shown by a darker or lighter arrow field, since the face itself is never drawn
  // as pressed.
  if (dropped) Fill(dc, arrow, Mix(t[Role::kFacePressed], t[Role::kFaceBottom], 30));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
  SetDCPenColor(dc, Mix(t[Role::kEditBorder], t[Role::kFaceTop], 40));
  MoveToEx(dc, arrow.left, arrow.top + Px(3, dpi), nullptr);
  LineTo(dc, arrow.left, arrow.bottom - Px(3, dpi));
  const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
  const COLORREF ink = disabled ? t[Role::kDisabledText] : t[Role::kFaceText];
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
  SetDCPenColor(dc, ink);
  SetDCBrushColor(dc, ink);
  const int half = Px(4, dpi), rise = Px(2, dpi);
  // At 96 dpi the triangle is 8 pixels wide and 4 high, centred on the arrow field.
  POINT triangle[] = {{cx - half, cy - rise}, {cx + half, cy - rise}, {cx, cy + rise}};
  Polygon(dc, triangle, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);

  RECT textRect{r.left + Px(3, dpi), r.top + Px(3, dpi), arrow.left - Px(2, dpi),
                r.bottom - Px(3, dpi)};
  const LRESULT selection = SendMessageW(w, CB_GETCURSEL, 0, 0);
  wchar_t text[256] = {};
  int length = 0;
  if (selection != CB_ERR) {
    // CB_GETLBTEXT takes no buffer size, so the length is checked first: 255 characters and the
    // final null just fit. A longer item leaves the field blank, as does an empty selection.
    const LRESULT need = SendMessageW(w, CB_GETLBTEXTLEN, selection, 0);
    if (need != CB_ERR && need < 256)
      length = static_cast<int>(
          SendMessageW(w, CB_GETLBTEXT, selection, reinterpret_cast<LPARAM>(text)));
    // A failed fetch returns CB_ERR, which is negative and must not reach DrawTextW, where -1
    // means text up to its null.
    if (length < 0) length = 0;
  }
  SelectedFont font(dc, WindowFont(w));
  SetBkMode(dc, TRANSPARENT);
  COLORREF textColor = disabled ? t[Role::kDisabledText] : t[Role::kFaceText];
  // A closed list with the focus shows its item as selected. While the list is open, the selection
  // is shown in the list instead.
  if (focused && !dropped && !disabled) {
    Fill(dc, textRect, t[Role::kFocus]);
    textColor = t[Role::kCaptionText];
  }
  SetTextColor(dc, textColor);
  RECT inner = textRect;
  inner.left += Px(2, dpi);
  // Items are data, not captions, so an & is drawn as it is; text that is too wide ends in dots.
  DrawTextW(dc, text, length, &inner,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// --- the tab control ---

void PaintTab(HWND w, HDC target, const WindowState& s, const Theme& t) {
  const int dpi = WindowDpi(w);
  RECT r;
  GetClientRect(w, &r);
  // Children and the siblings in front keep their pixels.
  const int saved = SaveDC(target);
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    RECT cr;
    GetWindowRect(c, &cr);
    // GetWindowRect gives screen coordinates, while the clip region needs those of the tab's
    // client area.
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&cr), 2);
    ExcludeClipRect(target, cr.left, cr.top, cr.right, cr.bottom);
  }
  if (GetWindowLongW(w, GWL_STYLE) & WS_CLIPSIBLINGS) {
    // GW_HWNDPREV walks towards the front of the z-order, so this loop meets the siblings above
    // the tab and not those behind it.
    for (HWND c = GetWindow(w, GW_HWNDPREV); c; c = GetWindow(c, GW_HWNDPREV)) {
      if (!IsWindowVisible(c)) continue;
      RECT cr;
      GetWindowRect(c, &cr);
      MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&cr), 2);
      ExcludeClipRect(target, cr.left, cr.top, cr.right, cr.bottom);
    }
  }
  {
    // The block ends the buffer's life before RestoreDC lifts the clipping, so whatever it puts on
    // the target keeps out of the rectangles excluded above.
    BufferedDc buffer(target, r);
    HDC dc = buffer.dc();
    FillBackground(dc, w, r, t);
    const int count = static_cast<int>(SendMessageW(w, TCM_GETITEMCOUNT, 0, 0));
    const int selected = static_cast<int>(SendMessageW(w, TCM_GETCURSEL, 0, 0));
    // The pane starts where the first tab ends. With no tabs, or if the rectangle cannot be had,
    // it takes the whole client area.
    RECT pane = r;
    if (count > 0) {
      RECT first;
      if (SendMessageW(w, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)))
        pane.top = first.bottom;
    }
    RoundBox(dc, pane, 0, t[Role::kTabBorder], CLR_INVALID);
    SelectedFont font(dc, WindowFont(w));
    SetBkMode(dc, TRANSPARENT);
    const bool focused = GetFocus() == w;
    for (int i = 0; i < count; ++i) {
      RECT tab;
      if (!SendMessageW(w, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&tab))) continue;
      const bool isSelected = i == selected;
      if (isSelected) {
        // The selected tab stands out by growing to both sides and upwards: at 96 dpi, one
        // spanning 60 to 120 and 2 to 20 becomes 58 to 122 and 0 to 20.
        InflateRect(&tab, Px(2, dpi), 0);
        tab.top -= Px(2, dpi);
        RECT face = tab;
        face.bottom += 1;  // opens into the pane
        FillBackground(dc, w, face, t);
        RECT accent{tab.left + 1, tab.top, tab.right - 1, tab.top + Px(3, dpi)};
        Fill(dc, accent, t[Role::kFocus]);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
        SetDCPenColor(dc, t[Role::kTabBorder]);
        // Three sides only: left, top and right. A line along the bottom would cut the tab off
        // from its pane.
        POINT edge[] = {{tab.left, tab.bottom},
                        {tab.left, tab.top},
                        {tab.right - 1, tab.top},
                        {tab.right - 1, tab.bottom + 1}};
        Polyline(dc, edge, 4);
        SelectObject(dc, oldPen);
      } else {
        tab.top += 1;
        const bool hot = i == s.hotTab;
        COLORREF top = hot ? t[Role::kFaceHotTop] : Mix(t[Role::kTabFace], RGB(255, 255, 255), 35);
        COLORREF bottom = hot ? t[Role::kFaceHotBottom] : t[Role::kTabFace];
        VerticalGradient(dc, tab, top, bottom);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
        SetDCPenColor(dc, t[Role::kTabBorder]);
        POINT edge[] = {{tab.left, tab.bottom},
                        {tab.left, tab.top},
                        {tab.right - 1, tab.top},
                        {tab.right - 1, tab.bottom}};
        Polyline(dc, edge, 4);
        SelectObject(dc, oldPen);
      }
      wchar_t text[128] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 128;
      SendMessageW(w, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
      SetTextColor(dc, IsWindowEnabled(w) ? t[Role::kTabText] : t[Role::kDisabledText]);
      RECT textRect = tab;
      if (isSelected) textRect.top += 1;
      // Reads item.pszText, not the buffer, because the control may point it at its own text
      // instead of copying.
      DrawTextW(dc, item.pszText, -1, &textRect,
                DT_SINGLELINE | DT_VCENTER | DT_CENTER | PrefixFlag(w));
      if (isSelected && focused && !FocusHidden(w)) {
        InflateRect(&textRect, -Px(3, dpi), -Px(3, dpi));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &textRect);
      }
    }
  }
  RestoreDC(target, saved);
}

// Limits the repaint to the tabs and the one row below them, where the selected tab opens into the
// pane. If there is no first tab, the whole client area is repainted.
void InvalidateTabStrip(HWND w) {
  RECT strip;
  GetClientRect(w, &strip);
  RECT first;
  if (SendMessageW(w, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)))
    strip.bottom = first.bottom + 1;
  InvalidateRect(w, &strip, FALSE);
}

// --- dispatch ---

void Paint(HWND w, HDC dc, const WindowState& s, const Theme& t) {
  // Kinds without a case draw nothing here; kBorder never gets this far, because ControlMessage
  // deals with it first.
  switch (s.control) {
    case Control::kPushButton:
      PaintPushButton(w, dc, s, t);
      break;
    case Control::kCheckBox:
      PaintCheck(w, dc, s, t, false);
      break;
    case Control::kRadio:
      PaintCheck(w, dc, s, t, true);
      break;
    case Control::kGroupBox:
      PaintGroupBox(w, dc, t);
      break;
    case Control::kCombo:
      PaintCombo(w, dc, s, t);
      break;
    case Control::kTab:
      PaintTab(w, dc, s, t);
      break;
    default:
      break;
  }
}

// Callers run the original handler first, and a click may have destroyed the window there, hence
// the IsWindow test. GetDC, unlike BeginPaint, leaves a pending WM_PAINT in place.
void PaintNow(HWND w, const WindowState& s, const Theme& t) {
  if (!IsWindow(w) || !IsWindowVisible(w)) return;
  if (HDC dc = GetDC(w)) {
    Paint(w, dc, s, t);
    ReleaseDC(w, dc);
  }
}

// Messages after which the built-in control has drawn itself at once (not
// through WM_PAINT); we draw over it straight away.
bool RedrawsItself(const WindowState& s, UINT message) {
  // A message missing from this list would leave the built-in look on screen until the next paint.
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_CAPTURECHANGED:
    case WM_UPDATEUISTATE:
    case WM_SETFONT:
      return true;
    // Button messages, so they count for the button kinds and not for combos or tabs.
    case BM_SETSTATE:
    case BM_SETCHECK:
    case BM_SETSTYLE:
    case BM_CLICK:
      return s.control != Control::kCombo && s.control != Control::kTab;
    // These change what a closed combo shows, from the keyboard, the wheel or the program.
    // WM_COMMAND reaches it from its own list.
    case WM_SYSKEYDOWN:
    case WM_MOUSEWHEEL:
    case WM_COMMAND:
    case CB_SETCURSEL:
    case CB_SELECTSTRING:
    case CB_RESETCONTENT:
    case CB_DELETESTRING:
    case CB_SHOWDROPDOWN:
      return s.control == Control::kCombo;
  }
  return false;
}

// Compares without regard to case, as window class names do. The name sought must fit in 31
// characters.
bool IsClass(HWND window, const wchar_t* name) {
  wchar_t actual[32] = {};
  GetClassNameW(window, actual, 32);
  return CompareStringOrdinal(actual, -1, name, -1, TRUE) == CSTR_EQUAL;
}

// The rectangle is a copy, so it can be widened: a channel 3 pixels thick becomes 5 at 96 dpi,
// while one of 4 or more keeps its size.
void DrawSliderChannel(HDC dc, RECT r, const Theme& t, int dpi) {
  if (r.bottom - r.top < Px(4, dpi)) InflateRect(&r, 0, Px(1, dpi));
  RoundBox(dc, r, Px(2, dpi), Mix(t[Role::kSliderTrack], RGB(0, 0, 0), 25), t[Role::kSliderTrack]);
}

void DrawSliderThumb(HDC dc, const RECT& r, UINT itemState, const Theme& t, int dpi) {
  FaceState face{(itemState & CDIS_HOT) != 0, (itemState & CDIS_SELECTED) != 0,
                 (itemState & CDIS_DISABLED) != 0};
  DrawFace(dc, r, t, face, t[Role::kSliderThumb], dpi);
  const int middle = (r.left + r.right) / 2;
  // A short line down the middle of the thumb, 4 pixels clear of top and bottom at 96 dpi. A thumb
  // no higher than 8 pixels gets none.
  RECT grip{middle - Px(1, dpi), r.top + Px(4, dpi), middle + Px(1, dpi), r.bottom - Px(4, dpi)};
  if (grip.bottom > grip.top) Fill(dc, grip, t[Role::kSliderThumb]);
}

}  // namespace

// The order of the tests matters. Border windows are settled first and keep their own client
// painting; then come the messages shared by the other kinds; tabs branch off before
// RedrawsItself, since they are invalidated rather than drawn at once.
std::optional<LRESULT> ControlMessage(WindowState& s, HWND w, UINT message, WPARAM wParam,
                                      LPARAM lParam, const Theme& t) {
  if (s.control == Control::kBorder) {
    switch (message) {
      case WM_NCPAINT: {
        // The original paints first because it also draws the scroll bars; our border then goes
        // over its frame.
        LRESULT result = CallOriginal(s, w, message, wParam, lParam);
        PaintBorderNow(w, s, t);
        return result;
      }
      case WM_PRINT: {
        LRESULT result = CallOriginal(s, w, message, wParam, lParam);
        // The DC belongs to whoever sent the message, and the border is wanted only if the
        // non-client area was asked for.
        if (lParam & PRF_NONCLIENT) PaintBorder(w, reinterpret_cast<HDC>(wParam), s, t);
        return result;
      }
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case WM_ENABLE: {
        LRESULT result = CallOriginal(s, w, message, wParam, lParam);
        PaintBorderNow(w, s, t);
        return result;
      }
      case WM_MOUSEMOVE:
        // The flag makes the first move after the mouse enters do the work and later ones cost
        // nothing. Tracking must start here, or no WM_MOUSELEAVE would come to clear it.
        if (!s.hot) {
          s.hot = true;
          StartTracking(w, false);
          PaintBorderNow(w, s, t);
        }
        return std::nullopt;
      case WM_MOUSELEAVE:
        s.hot = false;
        PaintBorderNow(w, s, t);
        return std::nullopt;
    }
    return std::nullopt;
  }

  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The original never sees this message, so BeginPaint has to be called here: it validates
      // the update region, without which WM_PAINT would keep coming.
      HDC dc = BeginPaint(w, &ps);
      if (dc) Paint(w, dc, s, t);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(w, reinterpret_cast<HDC>(wParam), s, t);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers it
    case WM_MOUSEMOVE: {
      // The original goes first, as it may change the pressed state or draw, and our picture has
      // to reflect that and end up on top.
      LRESULT result = CallOriginal(s, w, message, wParam, lParam);
      if (s.control == Control::kTab) {
        TCHITTESTINFO hit{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
        const int tab =
            static_cast<int>(SendMessageW(w, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // Off the tabs the hit test gives -1, which is also the value for no hot tab. Comparing
        // first avoids a repaint for each move within one tab.
        if (tab != s.hotTab) {
          s.hotTab = tab;
          InvalidateTabStrip(w);
        }
        if (!s.hot) {
          s.hot = true;
          StartTracking(w, false);
        }
      } else if (!s.hot) {
        s.hot = true;
        StartTracking(w, false);
        PaintNow(w, s, t);
      } else if (GetCapture() == w) {
        PaintNow(w, s, t);  // the pressed look follows the mouse in and out
      }
      return result;
    }
    case WM_MOUSELEAVE: {
      LRESULT result = CallOriginal(s, w, message, wParam, lParam);
      s.hot = false;
      if (s.control == Control::kTab) {
        s.hotTab = -1;
        InvalidateTabStrip(w);
      } else {
        PaintNow(w, s, t);
      }
      return result;
    }
  }
  if (s.control == Control::kTab) {
    // Tabs wait for WM_PAINT here instead of drawing straight away, so several changes in a row
    // end in one repaint of the strip.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS || message == TCM_SETCURSEL ||
        message == WM_LBUTTONDOWN || message == WM_ENABLE || message == WM_UPDATEUISTATE) {
      LRESULT result = CallOriginal(s, w, message, wParam, lParam);
      InvalidateTabStrip(w);
      return result;
    }
    return std::nullopt;
  }
  // The built-in look drawn during the original call is covered immediately, before the message
  // returns.
  if (RedrawsItself(s, message)) {
    LRESULT result = CallOriginal(s, w, message, wParam, lParam);
    PaintNow(w, s, t);
    return result;
  }
  return std::nullopt;
}

// Handles what a control asks of its parent. The program's own procedure runs first for colours
// and custom draw, and the theme steps in only where that gave the default answer.
std::optional<LRESULT> ParentMessage(WindowState& s, HWND w, UINT message, WPARAM wParam,
                                     LPARAM lParam, const Theme& t) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: {
      // The program's own answer stands; only the system default gives way.
      HDC dc = reinterpret_cast<HDC>(wParam);
      LRESULT result = CallOriginal(s, w, message, wParam, lParam);
      if (!IsDefaultBrush(reinterpret_cast<HBRUSH>(result))) return result;
      // Must be read after the original call, which may have set it. A program that changes just
      // the text colour and keeps the default brush so keeps its colour over the theme's
      // background.
      const COLORREF text = GetTextColor(dc);
      if (text == GetSysColor(COLOR_WINDOWTEXT) || text == GetSysColor(COLOR_BTNTEXT))
        SetTextColor(dc, t[Role::kText]);
      SetBkColor(dc, t[Role::kWindow]);
      // An opaque text background would lay a plain box over the texture.
      if (t.textured) SetBkMode(dc, TRANSPARENT);
      // For WM_CTLCOLORDLG the dialog itself is being painted; for the other two messages lParam
      // is the control, whose position decides where the pattern has to start.
      AlignBackground(dc, message == WM_CTLCOLORDLG ? w : reinterpret_cast<HWND>(lParam), t);
      return reinterpret_cast<LRESULT>(t.background);
    }
    case WM_ERASEBKGND:
      // Without this flag the message goes on to nullopt and the erasing is left to the caller.
      if (s.eraseDefault) {
        RECT r;
        GetClientRect(w, &r);
        FillBackground(reinterpret_cast<HDC>(wParam), w, r, t);
        return 1;
      }
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // Other controls send custom-draw notifications as well, so the sender's class is checked
      // before lParam is read as a slider's.
      if (!header || header->code != static_cast<UINT>(NM_CUSTOMDRAW) ||
          !IsClass(header->hwndFrom, TRACKBAR_CLASSW))
        break;
      auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
      LRESULT result = CallOriginal(s, w, message, wParam, lParam);
      if (result != CDRF_DODEFAULT) return result;  // the program draws it
      // Asks the slider to report each of its parts. Without this answer the item stage below
      // would never be reached.
      if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw->dwDrawStage == CDDS_ITEMPREPAINT) {
        if (draw->dwItemSpec == TBCD_CHANNEL) {
          DrawSliderChannel(draw->hdc, draw->rc, t, WindowDpi(header->hwndFrom));
          // Tells the slider not to draw its own channel over ours. Parts not handled here, such
          // as the tick marks, keep their default drawing.
          return CDRF_SKIPDEFAULT;
        }
        if (draw->dwItemSpec == TBCD_THUMB) {
          DrawSliderThumb(draw->hdc, draw->rc, draw->uItemState, t, WindowDpi(header->hwndFrom));
          return CDRF_SKIPDEFAULT;
        }
      }
      return result;
    }
  }
  return std::nullopt;
}

}  // namespace skinh
