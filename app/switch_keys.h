// Keys that work the guards and the cheat switches while any window, the
// game's included, has the focus. They are fixed (the program keeps no
// settings): Ctrl+Alt with the digits 1 to 9, in the order of the boxes on
// the page. The game takes F1-F12 alone and Ctrl or Alt with letters.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cheats/code_patches.h"
#include "cheats/code_writer_port.h"
#include "gamelink/game_access.h"
#include "ui/form.h"
#include "ui/prompt.h"

namespace ravelin {

struct SwitchKey {
  wchar_t digit;  // pressed with Ctrl+Alt; also its virtual-key code
  // One box, or a cheat's two boxes, one per edition set.
  std::wstring_view box;
  std::wstring_view otherSetBox;
};

std::span<const SwitchKey> SwitchKeys();

// "Ctrl+Alt+1"
std::wstring KeyName(const SwitchKey& key);
// The tooltip of the key's boxes: the key, or that another program holds it.
std::wstring KeyTooltip(const SwitchKey& key, bool registered);

// Tells the presses of the switch keys that act from the repeats of a held
// key. Windows sends a key's hotkey message once per press (MOD_NOREPEAT);
// Wine ignores that flag and sends one with every keyboard repeat too, so a
// key acts once and counts as held until it is let go: its key-up seen, or
// its digit showing up. Should both be missed, a held key whose messages
// stop for longer than any keyboard waits before it repeats counts as let
// go as well. Times are the system's millisecond tick, which wraps.
class HeldKeys {
 public:
  // Longer than the longest wait before a held key repeats (Windows allows
  // 250 ms to 1 s, X starts at 660 ms), with half a second more for an X
  // server that a busy machine lets repeat late. A shorter one would let a
  // key held that long act twice.
  static constexpr uint32_t kRepeatSilenceMs = 1500;
  // Shorter than the shortest wait before a held key repeats (250 ms on
  // Windows, 660 ms by default under X): a press younger than this has no
  // repeat behind it yet, so a digit already up lets it go at once.
  static constexpr uint32_t kNoRepeatYetMs = 200;

  explicit HeldKeys(size_t count) : keys_(count) {}

  bool Held(size_t key) const { return keys_.at(key).held; }
  // A hotkey message of the key, stamped with the time its key went down:
  // true when it is a press that acts, false when it repeats a held key.
  bool Press(size_t key, uint32_t time);
  // The key's digit went up at `time` (a key-up seen in order with the
  // messages); one from before the key's latest press is not its release.
  void LetGo(size_t key, uint32_t time);
  // Right after a press that acted: the digit as the system shows it now.
  // A young press whose digit is already up was let go (a quick tap seen
  // late); an older one may have repeats queued behind it, which would act.
  void Settle(size_t key, bool digitDown, uint32_t now);
  bool AnyHeld() const;
  // The key's digit as the system shows it now. False when the key needs no
  // more watching: not held, let go, or silent past kRepeatSilenceMs (its
  // next message is then judged by its own stamp).
  bool Watch(size_t key, bool digitDown, uint32_t now);

 private:
  struct Key {
    bool held = false;
    uint32_t last = 0;  // stamp of its latest message
  };
  static bool Silent(const Key& key, uint32_t time);

  std::vector<Key> keys_;
};

// Feedback that takes no focus: a short system sound for on, off and refused.
class FeedbackSounds {
 public:
  virtual ~FeedbackSounds() = default;
  virtual void Play(SwitchOutcome outcome) = 0;
};

// Runs on the window's thread. A key does what a click on its box would,
// through the same handler, and never opens a message box. While one of the
// program's boxes is open, a key does nothing but the refusal sound.
class KeyDispatcher {
 public:
  // prompt is the one the program's boxes go through.
  KeyDispatcher(Form& form, const GameAccess& game, CodeWriterPort& writer, FeedbackSounds& sounds,
                const Prompt& prompt)
      : form_(form), game_(game), writer_(writer), sounds_(sounds), prompt_(prompt) {}

  SwitchOutcome Press(const SwitchKey& key);

 private:
  SwitchOutcome ClickBox(std::wstring_view box);

  Form& form_;
  const GameAccess& game_;
  CodeWriterPort& writer_;
  FeedbackSounds& sounds_;
  const Prompt& prompt_;
};

}  // namespace ravelin
