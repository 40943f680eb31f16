// The one place where every feature is wired to the window: handlers bound
// by control name, and the game link made ready to start at the end of the
// created handler.
#pragma once

#include <memory>

#include "app/report_link.h"
#include "cheats/code_writer_port.h"
#include "gamelink/game_access.h"
#include "gamelink/game_link.h"
#include "gamelink/process_port.h"
#include "gamelink/window_port.h"
#include "ui/form.h"
#include "ui/prompt.h"

namespace ravelin {

// What the features work on; every member outlives the returned game link.
struct FeatureContext {
  Form& form;
  GameAccess& game;
  Prompt& prompt;
  CodeWriterPort& codeWriter;
  ProcessPort& processes;
  WindowPort& windows;
  GameAttachment& attachment;  // the one game the monitor holds; game reads it
  WindowHandle mainWindow;
  GuideShelf& guides;  // the players' guide beside the program, for the contact line
};

// Binds the handlers of every feature, before the window's created handler
// runs. Starts no thread: the created handler's last step is Start() on the
// returned game link (RunFlag to 1, then the monitor). Destroying it on the
// window's thread stops the monitor and the guards.
std::unique_ptr<GameLink> BindFeatures(const FeatureContext& context);

}  // namespace ravelin
