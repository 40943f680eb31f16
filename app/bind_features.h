// The one place where every feature is wired to the window: its handlers are
// bound by control name, and the game link is started at the end of the
// created handler.
#pragma once

#include "app/form.h"
#include "app/prompt.h"
#include "cheats/code_writer_port.h"
#include "gamelink/game_access.h"

namespace ravelin {

// What the features work on; every member outlives the process's threads.
struct FeatureContext {
  Form& form;
  GameAccess& game;
  Prompt& prompt;
  CodeWriterPort& codeWriter;
};

// Binds the handlers of every feature; called once, before the window's
// created handler runs.
void BindFeatures(const FeatureContext& context);

// The created handler's last step: RunFlag becomes 1, then the monitor starts.
void StartGameLink(const FeatureContext& context);

}  // namespace ravelin
