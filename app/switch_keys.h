// Keys that work the guards and the cheat switches while any window, the
// game's included, has the focus. They are fixed (the program keeps no
// settings): Ctrl+Alt with the digits 1 to 9, in the order of the boxes on
// the page. The game takes F1-F12 alone and Ctrl or Alt with letters.
#pragma once

#include <span>
#include <string>
#include <string_view>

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
