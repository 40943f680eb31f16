// The theming engine: which windows are skinned and how their messages are
// handled. Every window of the process is classified once and, when it is
// something we draw, subclassed with one window procedure that dispatches
// to the parts below.
#pragma once

#include <windows.h>

#include <optional>

#include "skin/win32_theme.h"

namespace skinh {

enum class Control { kNone, kPushButton, kCheckBox, kRadio, kGroupBox, kBorder, kCombo, kTab };

struct WindowState {
  WNDPROC original = nullptr;
  Control control = Control::kNone;
  bool frame = false;         // a captioned top-level window: we paint its non-client area
  bool parent = false;        // background and WM_CTLCOLOR* answers for its children
  bool eraseDefault = false;  // its class background is the system face colour
  bool hot = false;           // the mouse is over it (tracked with TrackMouseEvent)
  bool active = false;        // frames: the caption shows active
  int ncHot = 0;              // frames: the caption button under the mouse (HT*)
  int ncPressed = 0;          // frames: the caption button being clicked
  bool ncPressedInside = false;
  int hotTab = -1;
  int depth = 0;  // nested calls in progress
  bool destroyed = false;
};

LRESULT CallOriginal(const WindowState& state, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam);

// Each returns a result when it handled the message itself.
std::optional<LRESULT> FrameMessage(WindowState& state, HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam, const Theme& theme);
std::optional<LRESULT> ParentMessage(WindowState& state, HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam, const Theme& theme);
std::optional<LRESULT> ControlMessage(WindowState& state, HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam, const Theme& theme);

// Whether a WM_CTLCOLOR* answer is what Windows answers by itself (the
// system face colour), so the skin may replace it.
bool IsDefaultBrush(HBRUSH brush);

// Asks the parent for the control's colours, as the control itself would.
HBRUSH ControlColors(HWND control, HDC dc, UINT message);

void RedrawFrame(HWND window);
void StartTracking(HWND window, bool nonClient);

}  // namespace skinh
