// Plain flags in the game's data: the warrior skills (one at a time),
// invisibility, and the dodge and accuracy presets.
#pragma once

#include "gamelink/game_access.h"
#include "ui/form.h"

namespace ravelin {

// Binds the clicked handlers of the three warrior skill boxes, the
// invisibility box and the four preset radio buttons.
void BindFlagSwitches(Form& form, const GameAccess& game);

}  // namespace ravelin
