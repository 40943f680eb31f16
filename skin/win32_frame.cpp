// The non-client area of captioned top-level windows: frame, caption bar,
// icon, title and the minimize/maximize/close buttons, which keep working
// through our own hit testing and click tracking.
#include <windows.h>

#include <windowsx.h>

#include "skin/win32_engine.h"

namespace skinh {
namespace {

// Undocumented messages with which themed DefWindowProc repaints the caption.
constexpr UINT kUahDrawCaption = 0x00AE;
constexpr UINT kUahDrawFrame = 0x00AF;

// All rectangles are relative to the window's top left corner, as in a DC from GetWindowDC. Absent
// parts stay all zero, which drawing skips and hit testing never matches.
struct FrameLayout {
  SIZE size;    // the whole window
  RECT client;  // in window coordinates
  RECT caption;
  RECT icon;                       // empty when the window shows none
  RECT close, maximize, minimize;  // empty when absent
};

// Computed afresh from the live window on each call, so painting and hit testing work from the
// same geometry and nothing needs updating after a resize or style change.
FrameLayout Measure(HWND window, const Theme& theme) {
  const int dpi = WindowDpi(window);
  FrameLayout f{};
  RECT outer, inner;
  GetWindowRect(window, &outer);
  GetClientRect(window, &inner);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  f.size = {outer.right - outer.left, outer.bottom - outer.top};
  // A window at (100,100) to (500,400) whose 384 x 261 client area starts at screen point
  // (108,131) gets client = {8, 31, 392, 292}.
  f.client = {origin.x - outer.left, origin.y - outer.top, origin.x - outer.left + inner.right,
              origin.y - outer.top + inner.bottom};
  // The left edge's thickness also serves as the top and right border of the caption; it is never
  // taken as negative.
  const int border = f.client.left > 0 ? f.client.left : 0;
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  const int captionHeight =
      SystemMetric(exStyle & WS_EX_TOOLWINDOW ? SM_CYSMCAPTION : SM_CYCAPTION, dpi);
  // With a menu bar the client area starts below the menu, so its top cannot mark the caption's
  // end and the system's caption height is used instead.
  int captionBottom = GetMenu(window) ? border + captionHeight : f.client.top;
  // Covers windows whose client area reaches up to the top border, which would leave the caption
  // empty or upside down.
  if (captionBottom <= border) captionBottom = border + captionHeight;
  f.caption = {border, border, f.size.cx - border, captionBottom};

  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const int h = f.caption.bottom - f.caption.top;
  const int gap = Px(2, dpi);
  const int buttonHeight = h > Px(6, dpi) ? h - 2 * gap : h;
  const int skinWidth = Px(theme.captionButtonWidth, dpi);
  // A button is at least two gaps wider than it is high, however narrow the skin asks for it.
  const int buttonWidth = skinWidth < buttonHeight + 2 * gap ? buttonHeight + 2 * gap : skinWidth;
  const int top = f.caption.top + (h - buttonHeight) / 2;
  int right = f.caption.right - gap;
  // Lays buttons out from right to left and moves the edge along, so an absent button leaves no
  // hole. With caption {8, 8, 392, 31}, a gap of 2 and a width of 30, close gets {360, 10, 390,
  // 29} and the next one {328, 10, 358, 29}.
  auto place = [&](RECT& r) {
    r = {right - buttonWidth, top, right, top + buttonHeight};
    right -= buttonWidth + gap;
  };
  if (style & WS_SYSMENU) {
    place(f.close);
    // Tool windows get a close button at most.
    if (!(exStyle & WS_EX_TOOLWINDOW)) {
      if (style & WS_MAXIMIZEBOX) place(f.maximize);
      if (style & WS_MINIMIZEBOX) place(f.minimize);
    }
  }
  if ((style & WS_SYSMENU) && !(exStyle & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW))) {
    const int side = SystemMetric(SM_CXSMICON, dpi);
    const int y = f.caption.top + (h - side) / 2;
    const int left = f.caption.left + Px(4, dpi);
    f.icon = {left, y, left + side, y + side};
  }
  return f;
}

// Prefers small icons to big ones, and at each size the window's own icon to that of its class.
// May return null. The icon still belongs to the window or class, so it must not be destroyed.
HICON WindowIcon(HWND window) {
  HICON icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL2, 0));
  if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
  if (!icon) icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  return icon;
}

bool CloseEnabled(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return true;
  UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState returns -1 when the menu has no close item. That has to be tested first, as a
  // value with all bits set would look greyed. A missing menu or item counts as enabled.
  return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

// Draws centred in the button: a height of 19 gives s = 19 / 4 + 1 = 5, so the strokes reach about
// 5 pixels each way. Any code other than close and minimize draws the maximize glyph, or two
// overlapping boxes when zoomed.
void DrawGlyph(HDC dc, const RECT& r, int which, COLORREF color, bool zoomed, int dpi) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const int s = (r.bottom - r.top) / 4 + 1;  // half the glyph's size
  HPEN pen = CreatePen(PS_SOLID, Px(2, dpi), color);
  HGDIOBJ old = SelectObject(dc, pen);
  if (which == HTCLOSE) {
    MoveToEx(dc, cx - s, cy - s, nullptr);
    LineTo(dc, cx + s, cy + s);
    MoveToEx(dc, cx + s, cy - s, nullptr);
    LineTo(dc, cx - s, cy + s);
  } else if (which == HTMINBUTTON) {
    MoveToEx(dc, cx - s, cy + s - 1, nullptr);
    LineTo(dc, cx + s, cy + s - 1);
  } else {
    // With the null brush Rectangle draws just the outline, leaving the button's fill visible.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (zoomed) {
      Rectangle(dc, cx - s + 2, cy - s, cx + s + 1, cy + s - 2);
      Rectangle(dc, cx - s, cy - s + 3, cx + s - 2, cy + s + 1);
    } else {
      Rectangle(dc, cx - s, cy - s, cx + s + 1, cy + s + 1);
    }
  }
  // The pen has to be deselected before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawCaptionButton(HDC dc, const RECT& r, int which, const WindowState& state, HWND window,
                       const Theme& t, bool enabled) {
  if (IsRectEmpty(&r)) return;
  // A pressed button looks pressed only while the mouse is over it. During a press no button shows
  // as hot, so dragging off the button returns it to its resting look.
  const bool pressed = enabled && state.ncPressed == which && state.ncPressedInside;
  const bool hot = enabled && !state.ncPressed && state.ncHot == which;
  COLORREF glyph = t[Role::kCaptionGlyph];
  if (!state.active) glyph = t[Role::kInactiveText];
  // Applied after the active or inactive choice, so a disabled button is toned down from whichever
  // colour the window shows.
  if (!enabled) glyph = Mix(glyph, t[Role::kCaptionBottom], 60);
  const int dpi = WindowDpi(window);
  const int radius = t.roundCaptionButtons ? (r.bottom - r.top) / 2 : Px(2, dpi);
  if (pressed || hot) {
    COLORREF fill = which == HTCLOSE
                        ? (pressed ? Mix(t[Role::kCloseHot], RGB(0, 0, 0), 25) : t[Role::kCloseHot])
                        : t[pressed ? Role::kCaptionButtonPressed : Role::kCaptionButtonHot];
    RoundBox(dc, r, radius, Mix(fill, RGB(0, 0, 0), 20), fill);
    if (which == HTCLOSE) glyph = RGB(255, 255, 255);
  } else {
    // At rest a faint outline, so the buttons read as buttons.
    COLORREF bottom = t[state.active ? Role::kCaptionBottom : Role::kInactiveBottom];
    RoundBox(dc, r, radius, Mix(bottom, glyph, 35), CLR_INVALID);
  }
  DrawGlyph(dc, r, which, glyph, IsZoomed(window), dpi);
}

// Draws the whole frame into a DC whose origin is the window's top left corner, either from
// GetWindowDC or handed in with WM_PRINT.
void PaintFrame(HWND window, HDC target, const WindowState& state, const Theme& t) {
  const FrameLayout f = Measure(window, t);
  if (f.size.cx <= 0 || f.size.cy <= 0) return;
  const int saved = SaveDC(target);
  // The buffer spans the whole window, so the client area is clipped out to keep the program's
  // content from being painted over.
  ExcludeClipRect(target, f.client.left, f.client.top, f.client.right, f.client.bottom);
  {
    // The inner block ends the buffer's life before RestoreDC, while the client area is still
    // excluded from the target.
    BufferedDc buffer(target, RECT{0, 0, f.size.cx, f.size.cy});
    HDC dc = buffer.dc();
    const RECT all{0, 0, f.size.cx, f.size.cy};
    Fill(dc, all, t[Role::kFrame]);
    RoundBox(dc, all, 0, t[Role::kFrameEdge], CLR_INVALID);
    VerticalGradient(dc, f.caption, t[state.active ? Role::kCaptionTop : Role::kInactiveTop],
                     t[state.active ? Role::kCaptionBottom : Role::kInactiveBottom]);

    const int dpi = WindowDpi(window);
    int textLeft = f.caption.left + Px(6, dpi);
    if (!IsRectEmpty(&f.icon)) {
      if (HICON icon = WindowIcon(window))
        DrawIconEx(dc, f.icon.left, f.icon.top, icon, f.icon.right - f.icon.left,
                   f.icon.bottom - f.icon.top, 0, nullptr, DI_NORMAL);
      textLeft = f.icon.right + Px(5, dpi);
    }
    const int textGap = Px(4, dpi);
    // The title ends one gap before the leftmost button present, or before the caption's edge when
    // there are none.
    int textRight = f.caption.right - textGap;
    for (const RECT* r : {&f.minimize, &f.maximize, &f.close})
      if (!IsRectEmpty(r) && r->left - textGap < textRight) textRight = r->left - textGap;

    wchar_t title[256];
    // Titles longer than 255 characters are cut here; shorter ones that do not fit get an ellipsis
    // from DrawTextW.
    const int length = GetWindowTextW(window, title, 256);
    if (length > 0) {
      // Declared before SelectedFont and therefore destroyed after it, so the font outlives its
      // selection into the DC.
      const CaptionFont captionFont(t, dpi);
      SelectedFont font(dc, captionFont.get());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, t[state.active ? Role::kCaptionText : Role::kInactiveText]);
      RECT text{textLeft, f.caption.top, textRight, f.caption.bottom};
      DrawTextW(dc, title, length, &text,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    const bool canClose = CloseEnabled(window);
    DrawCaptionButton(dc, f.close, HTCLOSE, state, window, t, canClose);
    DrawCaptionButton(dc, f.maximize, HTMAXBUTTON, state, window, t, true);
    DrawCaptionButton(dc, f.minimize, HTMINBUTTON, state, window, t, true);
  }
  // Undoes the clipping, which matters for WM_PRINT because that DC belongs to the caller.
  RestoreDC(target, saved);
}

// Paints at once instead of waiting for WM_NCPAINT. Handlers call it after the original procedure,
// which may have destroyed the window, hence the IsWindow test; SkinProc's depth count keeps the
// state alive meanwhile. Minimized and hidden windows are skipped.
void PaintFrameNow(HWND window, const WindowState& state, const Theme& theme) {
  if (!IsWindow(window) || IsIconic(window) || !IsWindowVisible(window)) return;
  if (HDC dc = GetWindowDC(window)) {
    PaintFrame(window, dc, state, theme);
    ReleaseDC(window, dc);
  }
}

// The result points into f and is valid only as long as f. Codes other than the three buttons give
// null, so callers must pass only those.
const RECT* ButtonRect(const FrameLayout& f, int which) {
  switch (which) {
    case HTCLOSE:
      return &f.close;
    case HTMAXBUTTON:
      return &f.maximize;
    case HTMINBUTTON:
      return &f.minimize;
  }
  return nullptr;
}

// The caption button at a screen point, or 0.
int ButtonAt(HWND window, POINT screen, const Theme& theme) {
  // The screen point is made relative to the window to match Measure. A disabled close button is
  // still reported; the press handler turns it away.
  RECT outer;
  GetWindowRect(window, &outer);
  POINT p{screen.x - outer.left, screen.y - outer.top};
  const FrameLayout f = Measure(window, theme);
  for (int which : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
    if (PtInRect(ButtonRect(f, which), p)) return which;
  return 0;
}

bool IsCaptionButton(WPARAM hit) {
  return hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON;
}

// Ends a press on a caption button; the button acts when released over itself.
void ReleaseCaptionButton(WindowState& s, HWND window, POINT screen, const Theme& t) {
  const int which = s.ncPressed;
  const bool inside = ButtonAt(window, screen, t) == which;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight away; that handler would
  // otherwise take the release for a cancelled press.
  s.ncPressed = 0;
  ReleaseCapture();
  PaintFrameNow(window, s, t);
  if (inside) {
    WPARAM command = which == HTCLOSE       ? SC_CLOSE
                     : which == HTMINBUTTON ? SC_MINIMIZE
                     : IsZoomed(window)     ? SC_RESTORE
                                            : SC_MAXIMIZE;
    // Comes last because closing may destroy the window, after which neither it nor its state
    // should be used here.
    SendMessageW(window, WM_SYSCOMMAND, command, MAKELPARAM(screen.x, screen.y));
  }
}

}  // namespace

// Invalidates the window so that Windows sends WM_NCPAINT later; RDW_FRAME has an effect only
// together with RDW_INVALIDATE.
void RedrawFrame(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// An empty result lets SkinProc try its other handlers and then the original procedure. Cases that
// return a value have called the original themselves where its work is still needed, so it never
// runs twice.
std::optional<LRESULT> FrameMessage(WindowState& s, HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam, const Theme& t) {
  switch (message) {
    case WM_NCPAINT: {
      if (IsIconic(window)) return std::nullopt;
      const LONG style = GetWindowLongW(window, GWL_STYLE);
      // The original paints first and the skin goes on top; in the other order its caption would
      // cover ours.
      if (style & (WS_VSCROLL | WS_HSCROLL | WS_THICKFRAME))
        CallOriginal(s, window, message, wParam, lParam);  // scroll bars and sizing edges
      PaintFrameNow(window, s, t);
      return 0;
    }
    case WM_NCACTIVATE: {
      // Set before painting, since PaintFrame picks the active or inactive colours from it.
      s.active = wParam != FALSE;
      // lParam -1 keeps DefWindowProc's bookkeeping but skips its painting.
      LRESULT result = CallOriginal(s, window, message, wParam, IsIconic(window) ? lParam : -1);
      PaintFrameNow(window, s, t);
      return result;
    }
    case kUahDrawCaption:
    case kUahDrawFrame:
      return 0;
    case WM_SETTEXT:
    case WM_SETICON:
    case WM_SYSCOMMAND:
    case WM_ENABLE:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_INITMENUPOPUP:
    case WM_EXITMENULOOP: {
      // DefWindowProc paints the caption its own way here; paint ours over it.
      LRESULT result = CallOriginal(s, window, message, wParam, lParam);
      PaintFrameNow(window, s, t);
      return result;
    }
    case WM_PRINT: {
      LRESULT result = CallOriginal(s, window, message, wParam, lParam);
      // Paints into the DC that came with the message, so it calls PaintFrame directly;
      // PaintFrameNow would draw on the screen and skip hidden windows.
      if ((lParam & PRF_NONCLIENT) && !IsIconic(window))
        PaintFrame(window, reinterpret_cast<HDC>(wParam), s, t);
      return result;
    }
    case WM_NCHITTEST: {
      LRESULT hit = CallOriginal(s, window, message, wParam, lParam);
      // The skin's buttons win over whatever Windows found there. The coordinates must be read as
      // signed: on a monitor left of the primary one, x can be -8, which LOWORD would turn into
      // 65528.
      if (int button = ButtonAt(window, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, t))
        return button;
      // Windows' own button places are plain caption under the skin.
      if (IsCaptionButton(hit) || hit == HTHELP) return HTCAPTION;
      return hit;
    }
    case WM_NCMOUSEMOVE: {
      const int hot = IsCaptionButton(wParam) ? static_cast<int>(wParam) : 0;
      // Repaints only when the hot button changes, not on each mouse move.
      if (hot != s.ncHot) {
        s.ncHot = hot;
        PaintFrameNow(window, s, t);
      }
      if (hot) StartTracking(window, true);
      return CallOriginal(s, window, message, wParam, lParam);
    }
    case WM_NCMOUSELEAVE:
      if (s.ncHot) {
        s.ncHot = 0;
        PaintFrameNow(window, s, t);
      }
      return CallOriginal(s, window, message, wParam, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      if (IsCaptionButton(wParam)) {
        // A disabled close button swallows the click without starting a press.
        if (wParam == HTCLOSE && !CloseEnabled(window)) return 0;
        s.ncPressed = static_cast<int>(wParam);
        s.ncPressedInside = true;
        // With the capture, moves and the release arrive as client messages even outside the
        // window, which is why WM_MOUSEMOVE and WM_LBUTTONUP are handled below. The original is
        // not called, as DefWindowProc would run its own button tracking.
        SetCapture(window);
        PaintFrameNow(window, s, t);
        return 0;
      }
      LRESULT result = CallOriginal(s, window, message, wParam, lParam);
      PaintFrameNow(window, s, t);
      return result;
    }
    case WM_NCLBUTTONUP:
      // A quick click's release can be queued before the capture was taken,
      // and then arrives as a non-client release: it ends the press all the same.
      if (s.ncPressed) {
        // Non-client messages carry screen coordinates, so no conversion is needed here, unlike in
        // WM_LBUTTONUP.
        ReleaseCaptionButton(s, window, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, t);
        return 0;
      }
      if (IsCaptionButton(wParam)) return 0;  // Windows would act on it
      break;
    case WM_MOUSEMOVE:
      if (s.ncPressed) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &p);
        // Only the button first pressed counts; sliding onto a neighbour is the same as being
        // outside.
        const bool inside = ButtonAt(window, p, t) == s.ncPressed;
        if (inside != s.ncPressedInside) {
          s.ncPressedInside = inside;
          PaintFrameNow(window, s, t);
        }
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (s.ncPressed) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &p);
        ReleaseCaptionButton(s, window, p, t);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window, or to none, cancels the press without a command. If
      // the window merely captures the mouse again, lParam is the window itself and the press goes
      // on.
      if (s.ncPressed && reinterpret_cast<HWND>(lParam) != window) {
        s.ncPressed = 0;
        PaintFrameNow(window, s, t);
      }
      break;
    case WM_KEYDOWN:
      if (s.ncPressed && wParam == VK_ESCAPE) {
        // Escape cancels through WM_CAPTURECHANGED, which clears ncPressed and repaints.
        ReleaseCapture();
        return 0;
      }
      break;
  }
  return std::nullopt;
}

}  // namespace skinh
