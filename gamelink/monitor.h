// The monitor: every 200 ms it finds the game, sets GamePid, reads the
// character's live values and shows them, the game's state and the window's
// opacity.
//
// One game at a time. A new attach takes the first visible window of the
// game's class, when its owner's creation time can be read and the window
// still has that owner afterwards; otherwise the cycle is not loaded. From
// then on the monitor holds on to that process (checked by its creation
// time, not its id) while it owns a visible game window, whatever window
// comes first. When it goes, that cycle is not loaded and detaches it; no
// other game is attached until the window's thread has run the not-loaded
// actions (boxes unchecked, guards stopped, list emptied).
//
// Threads. RunCycle runs on the monitor thread and touches no control: it
// publishes its reading on the StatusBoard (for the guards) and hands the
// display to the window's thread with Form::Post. Displays not yet applied
// are merged, so a busy window's thread gets one task, not a queue; the
// window's thread then writes a label only when its text differs, and
// enables or disables only on a change. The slider is read there too, where
// it belongs.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gamelink/game_attachment.h"
#include "gamelink/process_port.h"
#include "gamelink/status_board.h"
#include "gamelink/window_port.h"
#include "ui/form.h"
#include "ui/threads.h"

namespace ravelin {

constexpr std::wstring_view kLoadedText = L"游戏已载入，可以使用修改器";
constexpr std::wstring_view kNotLoadedText = L"游戏未载入，请检查游戏进程";
constexpr std::wstring_view kCreditText = L"By Tessaly";
constexpr std::chrono::milliseconds kMonitorPeriod{200};

// What a cycle learnt of the held game's identity (its process's creation
// time): the same process, another one under its id, or nothing, because
// the question could not be put (an open or a query that failed).
enum class HeldIdentity { kSame, kOther, kUnknown };

// Whether a cycle lets go of the game it holds. Only proof lets go: its
// window gone, or its id held by another process. A check that could not be
// made keeps the game, so a busy machine never unchecks the player's boxes
// or empties the recorded places of a game that still runs.
bool LetsGoOfHeldGame(bool windowThere, HeldIdentity identity);

class GameMonitor {
 public:
  // mainWindow is the trainer's own window, whose opacity follows 滑块条1.
  // boxesUnchecked runs on the window's thread after a not-loaded display
  // has unchecked the boxes (the guards stop there).
  // The monitor keeps attachment: it attaches the game it finds and holds
  // on to that process while it owns a visible game window.
  GameMonitor(Form& form, WindowHandle mainWindow, ProcessPort& processes, WindowPort& windows,
              StatusBoard& board, GameAttachment& attachment, std::function<void()> boxesUnchecked);
  ~GameMonitor();  // stops the thread; displays still queued do nothing
  GameMonitor(const GameMonitor&) = delete;
  GameMonitor& operator=(const GameMonitor&) = delete;

  // One cycle on the calling thread (the monitor thread, or a test).
  void RunCycle();

  // The thread: RunCycle every 200 ms while RunFlag is 1. Start once.
  void Start();
  void Stop();

  // The values read in the last cycle; monitor thread (or test) only.
  const CharacterStatus& Status() const { return status_; }

 private:
  struct Display;
  class Pipe;

  // What a cycle found: no game, the game with its identity checked, or the
  // held game whose identity could not be read this cycle.
  enum class Found { kNone, kIdentified, kUnidentified };

  void Run();
  // Whether the game is loaded this cycle; attaches or detaches on the way.
  // firstOpen: the held game opened for the first value, its identity
  // checked on it (0 when not open); the caller reads and closes it.
  Found FindGame(ProcessToken& firstOpen);

  ProcessPort& processes_;
  WindowPort& windows_;
  StatusBoard& board_;
  GameAttachment& attachment_;
  uint64_t unloadsHanded_ = 0;  // not-loaded displays handed to the window's thread
  std::shared_ptr<Pipe> pipe_;
  CharacterStatus status_{};  // 0 until the first read

  Mutex stopMutex_;
  CondVar stopChanged_;
  bool stop_ = false;
  Thread thread_;
};

}  // namespace ravelin
