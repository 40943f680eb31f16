#include "app/bind_features.h"

#include "cheats/code_patches.h"
#include "cheats/flag_switches.h"
#include "cheats/multipliers.h"
#include "editor/character_editor.h"
#include "editor/inventory_editor.h"
#include "gamelink/globals.h"
#include "teleport/teleport.h"

namespace ravelin {

void BindFeatures(const FeatureContext& context) {
  BindCharacterEditor(context.form, context.game);
  BindInventoryEditor(context.form, context.game);
  BindTeleport(context.form, context.game, context.prompt);
  BindCodePatches(context.form, context.game, context.prompt, context.codeWriter);
  BindMultipliers(context.form, context.game);
  BindFlagSwitches(context.form, context.game);
}

void StartGameLink(const FeatureContext& context) {
  // RunFlag first: the monitor must never see it at 0.
  RunFlag.store(1);
  (void)context;
}

}  // namespace ravelin
