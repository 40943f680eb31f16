// The switch keys on Windows: registered for the main window on its own
// thread, so they work while any window has the focus; a tooltip on every
// box naming its key; the feedback as system sounds.
#pragma once

#include <windows.h>

#include <vector>

#include "app/switch_keys.h"
#include "ui/win32_form_view.h"

namespace ravelin {

class Win32SwitchKeys {
 public:
  // Registers every key it can; a key another program holds is left out and
  // its boxes' tooltips say so. Call on the window's thread.
  Win32SwitchKeys(Win32FormView& view, KeyDispatcher& dispatcher);
  // Releases the keys if the window has not already done so.
  ~Win32SwitchKeys();
  Win32SwitchKeys(const Win32SwitchKeys&) = delete;
  Win32SwitchKeys& operator=(const Win32SwitchKeys&) = delete;

  bool Registered(size_t key) const { return registered_[key]; }
  HWND Tooltip() const { return tooltip_; }

 private:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnHotKey(WPARAM id);
  void OnRawInput(HRAWINPUT input);
  void OnReleaseCheck();
  void StartWatching();
  void StopWatching();
  void Release();

  Win32FormView& view_;
  HWND window_;
  KeyDispatcher& dispatcher_;
  HWND tooltip_ = nullptr;
  std::vector<bool> registered_;
  HeldKeys held_;
  bool keyUps_ = false;  // the keyboard's raw input registered
};

// Short system sounds, played without waiting: device connect for on,
// device disconnect for off, critical stop for refused. No sound files.
class Win32FeedbackSounds final : public FeedbackSounds {
 public:
  Win32FeedbackSounds();
  void Play(SwitchOutcome outcome) override;
};

}  // namespace ravelin
