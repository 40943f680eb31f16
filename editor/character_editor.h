// The character attribute editor: 读取数据 fills the 17 attribute boxes from
// the game, and every change of a box's content writes it into the game.
#pragma once

#include "gamelink/game_access.h"
#include "ui/form.h"

namespace ravelin {

// Binds ReadCharacter to 按钮_读取数据 and one WriteCharacterField to each
// attribute box. The port and the game id behind access must outlive them.
void BindCharacterEditor(Form& form, const GameAccess& access);

}  // namespace ravelin
