// The four multiplier boxes beside the experience and money switches: each
// change of a box's text writes the amount its piece adds (multiplier × 100)
// while the box's switch is checked.
#pragma once

#include <span>
#include <string_view>

#include "gamelink/game_access.h"
#include "ui/form.h"

namespace ravelin {

struct MultiplierBox {
  std::wstring_view box;
  std::wstring_view gate;      // the switch whose piece holds the amount
  std::string_view immediate;  // AddressText: bytes 6..9 of the piece's first instruction
};

std::span<const MultiplierBox> MultiplierBoxes();

// Binds the content-changed handlers of the four boxes.
void BindMultipliers(Form& form, const GameAccess& game);

}  // namespace ravelin
