// The inventory item editor: picking a slot of 组合框_道具栏 fills the item
// boxes and the attached skill from that slot; every change of a box, of the
// skill list or of the trait buttons writes into the selected slot.
#pragma once

#include "gamelink/game_access.h"
#include "ui/form.h"

namespace ravelin {

// Binds LoadSlot to 组合框_道具栏, WriteSlotField to each item box,
// WriteSlotSkill to 组合框_附加技能 and WriteSlotTrait to 单选框_快攻 and
// 单选框_急攻. The port and the game id behind access must outlive them.
void BindInventoryEditor(Form& form, const GameAccess& access);

}  // namespace ravelin
