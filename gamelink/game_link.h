// The game link as the window sees it: the monitor, the HP and MP guards and
// their check boxes, wired to one Form.
//
// Start-up, on the window's thread, as the last step of the created handler:
//   gameLink = StartGameLink(form, mainWindow, processPort, windowPort, attachment);
// Keep the returned object until the message loop has ended and destroy it
// on the window's thread before the Form and the ports: that stops the
// monitor and any guard.
#pragma once

#include <memory>

#include "gamelink/game_attachment.h"
#include "gamelink/guards.h"
#include "gamelink/monitor.h"
#include "gamelink/process_port.h"
#include "gamelink/status_board.h"
#include "gamelink/window_port.h"
#include "ui/form.h"

namespace ravelin {

class GameLink {
 public:
  // Binds the clicked events of 选择框_HP保护 and 选择框_MP保护 and the
  // content-changed events of 编辑框1 and 编辑框2 (the thresholds the guard
  // threads read, kept as numbers). Starts no thread.
  // The monitor keeps attachment, which the features' GameAccess reads.
  GameLink(Form& form, WindowHandle mainWindow, ProcessPort& processes, WindowPort& windows,
           GameAttachment& attachment);
  ~GameLink();
  GameLink(const GameLink&) = delete;
  GameLink& operator=(const GameLink&) = delete;

  // Sets RunFlag to 1, then starts the monitor thread.
  void Start();

  GameMonitor& Monitor() { return monitor_; }
  Guard& HpGuard() { return hpGuard_; }
  Guard& MpGuard() { return mpGuard_; }
  StatusBoard& Board() { return board_; }

 private:
  void BindGuard(Guard& guard);

  Form& form_;
  StatusBoard board_;
  Guard hpGuard_;
  Guard mpGuard_;
  GameMonitor monitor_;  // last: stopped first
};

// Creates the game link, binds its handlers and starts the monitor.
std::unique_ptr<GameLink> StartGameLink(Form& form, WindowHandle mainWindow, ProcessPort& processes,
                                        WindowPort& windows, GameAttachment& attachment);

}  // namespace ravelin
