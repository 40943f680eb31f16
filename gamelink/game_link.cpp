#include "gamelink/game_link.h"

#include "gamelink/globals.h"
#include "ui/convert.h"

namespace ravelin {

GameLink::GameLink(Form& form, WindowHandle mainWindow, ProcessPort& processes, WindowPort& windows,
                   GameAttachment& attachment)
    : form_(form),
      hpGuard_(kHpGuard, processes, board_, attachment),
      mpGuard_(kMpGuard, processes, board_, attachment),
      monitor_(form, mainWindow, processes, windows, board_, attachment, [this] {
        // The boxes were unchecked without a clicked event: stop the guards.
        hpGuard_.Stop();
        mpGuard_.Stop();
      }) {
  BindGuard(hpGuard_);
  BindGuard(mpGuard_);
}

GameLink::~GameLink() {
  monitor_.Stop();
  hpGuard_.Stop();
  mpGuard_.Stop();
}

void GameLink::BindGuard(Guard& guard) {
  const GuardSettings& settings = guard.Settings();
  guard.SetThreshold(TextToNumber(form_.Text(settings.thresholdBox)));
  form_.On(settings.thresholdBox, FormEvent::kContentChanged, [this, &guard] {
    guard.SetThreshold(TextToNumber(form_.Text(guard.Settings().thresholdBox)));
  });
  form_.On(settings.checkBox, FormEvent::kClicked, [this, &guard] {
    if (form_.Checked(guard.Settings().checkBox)) {
      guard.Start();
    } else {
      guard.Stop();
    }
  });
}

void GameLink::Start() {
  RunFlag.store(1);
  monitor_.Start();
}

std::unique_ptr<GameLink> StartGameLink(Form& form, WindowHandle mainWindow, ProcessPort& processes,
                                        WindowPort& windows, GameAttachment& attachment) {
  auto link = std::make_unique<GameLink>(form, mainWindow, processes, windows, attachment);
  link->Start();
  return link;
}

}  // namespace ravelin
