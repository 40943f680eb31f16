#include "app/win32_switch_keys.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <string>

#include "ui/win32_system_dlls.h"

namespace ravelin {
namespace {

constexpr UINT_PTR kReleaseTimer = 0x4B59;
constexpr UINT kReleaseCheckMs = 30;
constexpr int kFirstHotKeyId = 1;
constexpr USHORT kGenericDesktopPage = 0x01;
constexpr USHORT kKeyboardUsage = 0x06;

}  // namespace

Win32SwitchKeys::Win32SwitchKeys(Win32FormView& view, KeyDispatcher& dispatcher)
    : view_(view),
      window_(view.Window()),
      dispatcher_(dispatcher),
      registered_(SwitchKeys().size(), false),
      held_(SwitchKeys().size()) {
  if (!window_) return;
  // The form's own window procedure hands over the keys' messages: a
  // comctl32 subclass would cost every message to the window a property
  // look-up under Wine, which is a request to the server.
  view.SetMessageHandler([this](UINT message, WPARAM wParam, LPARAM lParam) {
    return OnMessage(message, wParam, lParam);
  });
  const auto keys = SwitchKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    // MOD_NOREPEAT is honoured by Windows but not by Wine; OnHotKey also
    // drops the repeats of a held key.
    registered_[i] = RegisterHotKey(window_, kFirstHotKeyId + static_cast<int>(i),
                                    MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, keys[i].digit);
  }

  // The tooltip is a popup of its own: the window's controls stay as they are.
  tooltip_ = CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
  if (!tooltip_) return;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::wstring text = KeyTooltip(keys[i], registered_[i]);
    for (std::wstring_view box : {keys[i].box, keys[i].otherSetBox}) {
      HWND control = box.empty() ? nullptr : view.Control(box);
      if (!control) continue;
      // The version-5 size, which every comctl32 takes.
      TTTOOLINFOW tool{};
      tool.cbSize = TTTOOLINFOW_V2_SIZE;
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = window_;
      tool.uId = reinterpret_cast<UINT_PTR>(control);
      tool.lpszText = text.data();
      SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
}

Win32SwitchKeys::~Win32SwitchKeys() {
  Release();
  view_.SetMessageHandler(nullptr);
  if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

void Win32SwitchKeys::Release() {
  for (size_t i = 0; i < registered_.size(); ++i) {
    if (registered_[i]) UnregisterHotKey(window_, kFirstHotKeyId + static_cast<int>(i));
    registered_[i] = false;
  }
  if (IsWindow(window_)) StopWatching();
}

void Win32SwitchKeys::StartWatching() {
  SetTimer(window_, kReleaseTimer, kReleaseCheckMs, nullptr);
  if (keyUps_) return;
  // The keyboard's key-ups, in the background too, while a switch key is
  // held and only then (the player's other typing never wakes Ravelin): a
  // key let go then counts as let go before its next press is judged, where
  // the timer's check can come too late (a busy window thread lets its
  // timer wait) and take a second press for a repeat.
  RAWINPUTDEVICE keyboard{kGenericDesktopPage, kKeyboardUsage, RIDEV_INPUTSINK, window_};
  keyUps_ = RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
}

void Win32SwitchKeys::StopWatching() {
  KillTimer(window_, kReleaseTimer);
  if (!keyUps_) return;
  RAWINPUTDEVICE keyboard{kGenericDesktopPage, kKeyboardUsage, RIDEV_REMOVE, nullptr};
  RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
  keyUps_ = false;
}

bool Win32SwitchKeys::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HOTKEY:
      OnHotKey(wParam);
      return true;
    case WM_INPUT:
      OnRawInput(reinterpret_cast<HRAWINPUT>(lParam));
      return false;  // the default handling frees it
    case WM_TIMER:
      if (wParam != kReleaseTimer) return false;
      OnReleaseCheck();
      return true;
    case WM_DESTROY:
      // The keys go with the window, before the program ends.
      Release();
      return false;
    default:
      return false;
  }
}

void Win32SwitchKeys::OnHotKey(WPARAM id) {
  const size_t key = static_cast<size_t>(id) - kFirstHotKeyId;
  if (key >= registered_.size() || !registered_[key]) return;
  // The message's time is when the key went down, however late it is read.
  const auto stamp = static_cast<uint32_t>(GetMessageTime());
  // Input comes after posted messages: the key-ups still queued from before
  // this press count first; later ones wait their turn.
  MSG input;
  while (PeekMessageW(&input, window_, WM_INPUT, WM_INPUT, PM_NOREMOVE) &&
         static_cast<int32_t>(input.time - stamp) <= 0 &&
         PeekMessageW(&input, window_, WM_INPUT, WM_INPUT, PM_REMOVE)) {
    DispatchMessageW(&input);
  }
  // A held key repeats under Wine; it acts once until it is let go.
  if (!held_.Press(key, stamp)) return;
  StartWatching();
  const SwitchKey& pressed = SwitchKeys()[key];
  held_.Settle(key, GetAsyncKeyState(pressed.digit) & 0x8000,
               static_cast<uint32_t>(GetTickCount64()));
  if (!held_.AnyHeld()) StopWatching();
  dispatcher_.Press(pressed);
}

void Win32SwitchKeys::OnRawInput(HRAWINPUT input) {
  RAWINPUT raw{};
  UINT size = sizeof raw;
  if (GetRawInputData(input, RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) ==
      static_cast<UINT>(-1))
    return;
  if (raw.header.dwType != RIM_TYPEKEYBOARD || !(raw.data.keyboard.Flags & RI_KEY_BREAK)) return;
  const auto keys = SwitchKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (raw.data.keyboard.VKey == keys[i].digit)
      held_.LetGo(i, static_cast<uint32_t>(GetMessageTime()));
  }
  if (!held_.AnyHeld()) StopWatching();
}

void Win32SwitchKeys::OnReleaseCheck() {
  bool watched = false;
  const auto keys = SwitchKeys();
  const auto now = static_cast<uint32_t>(GetTickCount64());
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!held_.Held(i)) continue;
    const bool down = GetAsyncKeyState(keys[i].digit) & 0x8000;
    watched = held_.Watch(i, down, now) || watched;
  }
  if (!watched) StopWatching();
}

Win32FeedbackSounds::Win32FeedbackSounds() {
  // Now, not at the first key: a key's sound never waits for a DLL to load.
  LoadSoundLibrary();
}

void Win32FeedbackSounds::Play(SwitchOutcome outcome) {
  const wchar_t* alias = outcome == SwitchOutcome::kOn    ? L"DeviceConnect"
                         : outcome == SwitchOutcome::kOff ? L"DeviceDisconnect"
                                                          : L"SystemHand";
  // Asynchronous, so the window's thread never waits; silent when the
  // player's sound scheme has no sound for it.
  PlaySoundAlias(alias, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace ravelin
