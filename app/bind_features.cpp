/*
 * Passes each feature's binder the parts of the context it works with, then builds the game link,
 * which the caller owns and has yet to start.
 */
#include "app/bind_features.h"

#include "cheats/code_patches.h"
#include "cheats/flag_switches.h"
#include "cheats/multipliers.h"
#include "editor/character_editor.h"
#include "editor/inventory_editor.h"
#include "teleport/teleport.h"

namespace ravelin {

std::unique_ptr<GameLink> BindFeatures(const FeatureContext& context) {
  BindCharacterEditor(context.form, context.game);
  BindInventoryEditor(context.form, context.game);
  BindTeleport(context.form, context.game, context.prompt);
  BindCodePatches(context.form, context.game, context.prompt, context.codeWriter);
  BindMultipliers(context.form, context.game, context.codeWriter);
  BindFlagSwitches(context.form, context.game);
  // The click handler keeps references to guides and prompt, so both must live for as long as the
  // form can raise it.
  BindReportLink(context.form, context.guides, context.prompt);
  // The HP and MP guards are bound by the game link itself.
  return std::make_unique<GameLink>(context.form, context.mainWindow, context.processes,
                                    context.windows, context.attachment);
}

}  // namespace ravelin
