// SkinH_AttachRes, the window registry and the thread hooks.
#include "skin/win32_engine.h"

#include <windows.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <new>

#include "skin/skin_format.h"
#include "skin/skinh_el.h"

namespace skinh {
namespace {

// The registry of skinned windows: an open-addressing hash table on the
// process heap (the library uses no C++ runtime containers). Window
// procedures run on their windows' threads, so it is shared under a lock.
struct Slot {
  // A null window marks a free slot, so a freshly zeroed block is a valid empty table.
  HWND window;
  WindowState* state;
};
// Guards the three table variables below, not the WindowState objects: Lookup hands out a pointer
// that is used after the lock is released.
SRWLOCK gLock = SRWLOCK_INIT;
Slot* gSlots = nullptr;
size_t gCapacity = 0, gUsed = 0;  // capacity: a power of two
bool gStarted = false;
constexpr size_t kMaxHookedThreads = 64;
DWORD gHookedThreads[kMaxHookedThreads];
size_t gHookedCount = 0;

// Multiplicative hashing: the two low bits are dropped, the rest is multiplied by an odd constant
// and masked to the table size. With 256 slots, handle 0x10 gives 4 * 2654435761 & 255 = 196. The
// mask only works for a power of two, and gCapacity must not be 0.
size_t Home(HWND window) {
  return (reinterpret_cast<uintptr_t>(window) >> 2) * 2654435761u & (gCapacity - 1);
}

// Under the lock.
Slot* FindSlot(HWND window) {
  if (!gSlots) return nullptr;
  // Linear probing with wrap-around. It ends because Insert keeps at least half of the slots free,
  // so a null slot is always reached.
  for (size_t i = Home(window);; i = (i + 1) & (gCapacity - 1)) {
    if (gSlots[i].window == window) return &gSlots[i];
    if (!gSlots[i].window) return nullptr;
  }
}

// Doubles the table, or creates it with 256 slots, and rehashes every entry. If the allocation
// fails, the old table stays in use untouched. Needs the exclusive lock.
bool Grow() {
  const size_t capacity = gCapacity ? gCapacity * 2 : 256;
  auto* slots =
      static_cast<Slot*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, capacity * sizeof(Slot)));
  if (!slots) return false;
  Slot* old = gSlots;
  const size_t oldCapacity = gCapacity;
  gSlots = slots;
  gCapacity = capacity;
  for (size_t i = 0; i < oldCapacity; ++i) {
    if (!old[i].window) continue;
    // Home masks with the new gCapacity, so the globals have to be switched before this loop.
    size_t j = Home(old[i].window);
    while (gSlots[j].window) j = (j + 1) & (gCapacity - 1);
    gSlots[j] = old[i];
  }
  if (old) HeapFree(GetProcessHeap(), 0, old);
  return true;
}

// Needs the exclusive lock. Returns false for a window already present or when the table cannot
// grow; the caller then still owns the state.
bool Insert(HWND window, WindowState* state) {
  if (FindSlot(window)) return false;
  // Keeps the table at most half full: with 256 slots the 129th entry gives 258 > 256 and grows it
  // to 512. An empty table (2 > 0) also lands here, so Home below never sees a capacity of 0.
  if ((gUsed + 1) * 2 > gCapacity && !Grow()) return false;
  size_t i = Home(window);
  while (gSlots[i].window) i = (i + 1) & (gCapacity - 1);
  gSlots[i] = {window, state};
  ++gUsed;
  return true;
}

// Needs the exclusive lock. Removes only the table entry and leaves the WindowState to the caller;
// an unknown window is ignored.
void Erase(HWND window) {
  Slot* slot = FindSlot(window);
  if (!slot) return;
  // Backward-shift deletion keeps every probe chain unbroken.
  size_t hole = static_cast<size_t>(slot - gSlots);
  gSlots[hole] = {};
  for (size_t j = (hole + 1) & (gCapacity - 1); gSlots[j].window; j = (j + 1) & (gCapacity - 1)) {
    const size_t home = Home(gSlots[j].window);
    // An entry may stay if its home lies cyclically after the hole and up to j, since its probe
    // then never crosses the hole. With hole 5 and j 7, home 6 stays while home 5 moves into the
    // hole. Wrapped, with hole 254 and j 1, homes 255, 0 and 1 stay and 254 moves.
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    gSlots[hole] = gSlots[j];
    gSlots[j] = {};
    hole = j;
  }
  --gUsed;
}

// The returned pointer stays valid until the window's WM_NCDESTROY has been handled and no
// SkinProc call for it is still running.
WindowState* Lookup(HWND window) {
  AcquireSRWLockShared(&gLock);
  Slot* slot = FindSlot(window);
  WindowState* state = slot ? slot->state : nullptr;
  ReleaseSRWLockShared(&gLock);
  return state;
}

// Copies the state into process heap memory; null when there is none left. FreeState is the
// counterpart and can skip the destructor because WindowState holds plain values only.
WindowState* NewState(const WindowState& from) {
  void* memory = HeapAlloc(GetProcessHeap(), 0, sizeof(WindowState));
  return memory ? new (memory) WindowState(from) : nullptr;
}
void FreeState(WindowState* state) {
  HeapFree(GetProcessHeap(), 0, state);
}

// Window class names are case-insensitive, hence the ordinal comparison that ignores case.
bool ClassIs(const wchar_t* name, const wchar_t* expected) {
  return CompareStringOrdinal(name, -1, expected, -1, TRUE) == CSTR_EQUAL;
}

// What we do with a window, decided once from its class and styles.
WindowState Classify(HWND window) {
  WindowState s;
  // Zero-filled because the prefix tests below read up to 8 characters, which may lie past the end
  // of a short class name.
  wchar_t name[64] = {};
  // On failure the defaults go back, and Attach takes them as nothing to skin.
  if (!GetClassNameW(window, name, 64)) return s;
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const bool child = style & WS_CHILD;
  // Tested before the child split, so a combo box's list gets its border whatever its styles say.
  if (ClassIs(name, L"ComboLBox")) {
    s.control = Control::kBorder;
  } else if (!child) {
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so a plain non-zero test would also
    // accept windows that merely have a border.
    s.frame = (style & WS_CAPTION) == WS_CAPTION;
    s.parent = s.frame || ClassIs(name, L"#32770");
  } else if (ClassIs(name, WC_BUTTONW)) {
    // Button kinds are numbers within BS_TYPEMASK, not separate flags, so they must be masked and
    // compared whole.
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        s.control = Control::kPushButton;
        break;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        s.control = Control::kCheckBox;
        break;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        s.control = Control::kRadio;
        break;
      case BS_GROUPBOX:
        s.control = Control::kGroupBox;
        break;
      default:
        break;  // owner-drawn and newer kinds keep their own look
    }
    if ((s.control == Control::kCheckBox || s.control == Control::kRadio) && (style & BS_PUSHLIKE))
      s.control = Control::kPushButton;
  } else if (ClassIs(name, WC_EDITW) || ClassIs(name, WC_LISTBOXW)) {
    s.control = Control::kBorder;
  } else if (ClassIs(name, WC_COMBOBOXW)) {
    // The combo kind is a number in the low two bits: CBS_DROPDOWNLIST is 3, while the editable
    // CBS_DROPDOWN is 2 and keeps its own look.
    if ((style & 3) == CBS_DROPDOWNLIST && !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
      s.control = Control::kCombo;
  } else if (ClassIs(name, WC_TABCONTROLW)) {
    if (!(style & (TCS_BOTTOM | TCS_VERTICAL | TCS_BUTTONS | TCS_OWNERDRAWFIXED))) {
      s.control = Control::kTab;
      s.parent = true;  // pages placed inside it ask it for their colours
    }
  } else if (ClassIs(name, L"#32770")) {
    s.parent = true;
  } else if (name[0] != L'#' && !ClassIs(name, WC_STATICW) && !ClassIs(name, WC_SCROLLBARW) &&
             CompareStringOrdinal(name, 7, L"msctls_", 7, TRUE) != CSTR_EQUAL &&
             CompareStringOrdinal(name, 3, L"Sys", 3, TRUE) != CSTR_EQUAL &&
             CompareStringOrdinal(name, 8, L"RichEdit", 8, TRUE) != CSTR_EQUAL) {
    s.parent = true;  // a container class of the program's own, such as a tab page
  }
  // Dialogs are left out, so eraseDefault stays false for them.
  if (s.parent && !ClassIs(name, L"#32770")) {
    s.eraseDefault =
        IsDefaultBrush(reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)));
  }
  return s;
}

using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
// Both pointers are filled in by StartEngine and may stay null; TakeOverFrame then skips that
// step.
SetWindowThemeFn gSetWindowTheme = nullptr;
DwmSetWindowAttributeFn gDwmSetWindowAttribute = nullptr;

// Visual styles and the desktop compositor would draw the frame themselves
// and ignore WM_NCPAINT; both are switched off for the windows we frame.
void TakeOverFrame(HWND window) {
  if (gSetWindowTheme) gSetWindowTheme(window, L"", L"");
  if (gDwmSetWindowAttribute) {
    const DWORD disabled = 1;  // DWMNCRP_DISABLED
    gDwmSetWindowAttribute(window, 2 /* DWMWA_NCRENDERING_POLICY */, &disabled, sizeof disabled);
  }
}

LRESULT CALLBACK SkinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Skins one window if Classify finds something to do, and does nothing for a window already
// registered. With creating set, the call comes from the CBT hook, before the window has received
// its creation messages.
void Attach(HWND window, bool creating) {
  if (Lookup(window)) return;
  WindowState classified = Classify(window);
  if (!classified.frame && !classified.parent && classified.control == Control::kNone) return;
  WindowState* state = NewState(classified);
  if (!state) return;
  // The state must be complete before it is registered, and registered before the procedure is
  // swapped: SkinProc sends messages of an unregistered window to DefWindowProcW, bypassing the
  // window's own procedure.
  state->original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  state->active = GetForegroundWindow() == window;
  AcquireSRWLockExclusive(&gLock);
  const bool inserted = Insert(window, state);
  ReleaseSRWLockExclusive(&gLock);
  // Either another thread registered the window since the Lookup above, or the table could not
  // grow.
  if (!inserted) {
    FreeState(state);
    return;
  }
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SkinProc));
  // For a window still being created, SkinProc does this at WM_CREATE instead.
  if (state->frame && !creating) TakeOverFrame(window);
}

void Forget(HWND window) {
  AcquireSRWLockExclusive(&gLock);
  Erase(window);
  ReleaseSRWLockExclusive(&gLock);
}

// Offers each message to the frame, control and parent handlers in that order. The first result
// wins; without one the window's original procedure gets the message.
LRESULT CALLBACK SkinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* state = Lookup(window);
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Unregistered first, because Windows may reuse the handle value for a new window. The local
    // pointer keeps the state reachable.
    Forget(window);
    // The original procedure is put back only if ours is still the outermost; otherwise a later
    // subclass would be cut out of the chain.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == SkinProc)
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->original));
    LRESULT result = CallWindowProcW(state->original, window, message, wParam, lParam);
    state->destroyed = true;
    // With handlers still running the state must survive. A click on close can arrive here at
    // depth 2; the outer calls then count down 2, 1, 0 and the last one frees it.
    if (state->depth == 0) FreeState(state);
    return result;
  }
  const Theme* theme = CurrentTheme();
  if (!theme || state->destroyed) return CallOriginal(*state, window, message, wParam, lParam);

  // A handler may destroy the window (a click on close); the state lives
  // until the outermost call returns.
  ++state->depth;
  std::optional<LRESULT> result;
  if (state->frame) result = FrameMessage(*state, window, message, wParam, lParam, *theme);
  if (!result && state->control != Control::kNone)
    result = ControlMessage(*state, window, message, wParam, lParam, *theme);
  if (!result && state->parent)
    result = ParentMessage(*state, window, message, wParam, lParam, *theme);
  if (message == WM_CREATE && state->frame) TakeOverFrame(window);
  LRESULT value = result ? *result : CallOriginal(*state, window, message, wParam, lParam);
  // Nothing may touch the state after this line, which is why the result is already in a local.
  if (--state->depth == 0 && state->destroyed) FreeState(state);
  return value;
}

// HCBT_CREATEWND comes before the window's first creation message, so SkinProc sees WM_CREATE too.
LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) Attach(reinterpret_cast<HWND>(wParam), true);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Attach runs on the calling thread only, so the thread list needs no lock.
bool HookThread(DWORD thread) {
  // A thread already hooked counts as success, which lets AttachTopLevel call this once per
  // window.
  for (size_t i = 0; i < gHookedCount; ++i)
    if (gHookedThreads[i] == thread) return true;
  if (gHookedCount == kMaxHookedThreads) return false;
  // The module handle may be null because the threads belong to this process.
  if (!SetWindowsHookExW(WH_CBT, CbtHook, nullptr, thread)) return false;
  gHookedThreads[gHookedCount++] = thread;
  return true;
}

BOOL CALLBACK AttachChild(HWND window, LPARAM) {
  Attach(window, false);
  return TRUE;
}

BOOL CALLBACK AttachTopLevel(HWND window, LPARAM) {
  DWORD pid = 0;
  DWORD thread = GetWindowThreadProcessId(window, &pid);
  // EnumWindows reports the windows of all processes; TRUE just moves on to the next.
  if (pid != GetCurrentProcessId()) return TRUE;
  HookThread(thread);  // later windows of that thread too
  Attach(window, false);
  // Visits grandchildren and deeper descendants too, so AttachChild needs no recursion.
  EnumChildWindows(window, AttachChild, 0);
  // Runs for windows attached earlier as well, so a second SkinH_AttachRes call repaints them with
  // the new theme.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

// The first successful attach sets up what lasts for the process.
bool StartEngine() {
  if (gStarted) return true;
  gStarted = true;
  // Only looks for a uxtheme.dll that is already loaded; without one the pointer stays null.
  if (HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll"))
    gSetWindowTheme = reinterpret_cast<SetWindowThemeFn>(
        reinterpret_cast<void*>(GetProcAddress(uxtheme, "SetWindowTheme")));
  if (HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
    gDwmSetWindowAttribute = reinterpret_cast<DwmSetWindowAttributeFn>(
        reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
  // Windows stay subclassed with our procedure until they die: never unload.
  HMODULE self = nullptr;
  // The address of a function in this module tells Windows which module to pin.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&StartEngine), &self);
  return true;
}

}  // namespace

// Goes through CallWindowProcW because the value read from GWLP_WNDPROC may be a special handle
// and not a callable address.
LRESULT CallOriginal(const WindowState& state, HWND window, UINT message, WPARAM wParam,
                     LPARAM lParam) {
  return CallWindowProcW(state.original, window, message, wParam, lParam);
}

// The colour index form is compared first because it is a small number and no GDI handle. Another
// index, such as COLOR_WINDOW + 1, fails the GetObjectType test and counts as the program's own
// choice.
bool IsDefaultBrush(HBRUSH brush) {
  if (!brush) return true;
  // Classes often name a system colour by index + 1 instead of a brush.
  if (brush == reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1) ||
      brush == GetSysColorBrush(COLOR_BTNFACE))
    return true;
  LOGBRUSH info{};
  if (GetObjectType(brush) != OBJ_BRUSH || !GetObjectW(brush, sizeof info, &info)) return false;
  return info.lbStyle == BS_SOLID && info.lbColor == GetSysColor(COLOR_BTNFACE);
}

// Falls back to the theme's background, or the system face colour without a theme, when there is
// no parent or it returns null. The caller does not own the brush.
HBRUSH ControlColors(HWND control, HDC dc, UINT message) {
  HWND parent = GetParent(control);
  HBRUSH brush =
      parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(control)))
             : nullptr;
  if (!brush) {
    const Theme* theme = CurrentTheme();
    brush = theme ? theme->background : GetSysColorBrush(COLOR_BTNFACE);
  }
  return brush;
}

// A tracking request is used up by one leave message, so callers repeat it while the mouse is over
// the window.
void StartTracking(HWND window, bool nonClient) {
  TRACKMOUSEEVENT track{sizeof track,
                        static_cast<DWORD>(TME_LEAVE | (nonClient ? TME_NONCLIENT : 0)), window, 0};
  TrackMouseEvent(&track);
}

}  // namespace skinh

// Returns 1 on success and 0 on failure; the name and the last three numbers are ignored. Failures
// all come before PublishTheme, so a theme already in use stays. Calls must not overlap, as they
// share the static parse result.
extern "C" __declspec(dllexport) int SKINH_CALL
    SkinH_AttachRes(const void* data, int length, const char*, int, int, int) {
  using namespace skinh;
  // Parsed into static storage: a skin is too big for a caller's small stack.
  static skin::ParseResult parsed;
  parsed = skin::ParseSkin(data, length);
  if (!parsed.ok()) return 0;
  Theme* theme = CreateTheme(parsed.skin);
  if (!theme) return 0;
  if (!StartEngine() || !HookThread(GetCurrentThreadId())) {
    DestroyTheme(theme);
    return 0;
  }
  // Published before the windows are visited, because SkinProc only passes messages through while
  // there is no theme.
  PublishTheme(theme);
  EnumWindows(AttachTopLevel, 0);
  return 1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
