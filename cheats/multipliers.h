// The four multiplier boxes beside the experience and money switches: each
// change of a box's text writes the amount its piece adds (multiplier × 100)
// while the box's switch is checked.
#pragma once

#include <span>
#include <string_view>

#include "cheats/code_writer_port.h"
#include "gamelink/game_access.h"
#include "ui/form.h"

namespace ravelin {

struct MultiplierBox {
  std::wstring_view box;
  std::wstring_view gate;      // the switch whose piece holds the amount
  std::string_view immediate;  // AddressText: bytes 6..9 of the piece's first instruction
};

std::span<const MultiplierBox> MultiplierBoxes();

// The amount a box's text stands for: its number times 100, truncated.
int32_t MultiplierAmount(std::wstring_view text);

// Binds the content-changed handlers of the four boxes. A box holds what is
// written: its text is limited to 0..255 on every change. The amount is
// written with the game's threads held, and only into the gate's own piece
// in force.
void BindMultipliers(Form& form, const GameAccess& access, CodeWriterPort& writer);

}  // namespace ravelin
