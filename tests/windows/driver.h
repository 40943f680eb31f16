// The end-to-end driver: starts the stand-in game and the trainer in a fresh
// folder, works the trainer's controls the way a user's input reaches them,
// answers its message boxes, and reads and writes the game's memory.
//
// Finding controls: the trainer's view gives each control the id
// ControlIdOf(name) (app/control_names.h: kFirstControlId + the control's
// row in the control table). The driver looks for that id among all
// descendants of the trainer's main window, so it works whether the view
// parents controls to the window or to the tab control.
//
// Synchronisation: every action is a SendMessage into the trainer's window
// thread, made on a worker thread. An action returns when the trainer has
// handled it, or as soon as the trainer shows a message box from inside the
// handler (the box is modal, so the handler is still running); answer the
// box with AnswerMessageBox and the handler goes on. Reads never block on a
// handler for longer than the deadline. Waits poll with a deadline; nothing
// sleeps a fixed time to synchronise.
//
// Programs are found relative to the test program (build/<x>/tests/windows):
// ..\..\standin\standin.exe and ..\..\app\ravelin.exe.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/standin.h"
#include "tests/windows/deadline.h"
#include "ui/threads.h"

namespace ravelin::e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// Generous: Wine may run under user-mode emulation, about ten times slower.
constexpr Duration kDeadline = 60s;
// A program's start: most of a minute of emulated work with a busy machine.
constexpr Duration kStartDeadline = 300s;

// Polls condition every few milliseconds until it holds (true) or the
// deadline passes (false). Every deadline given to the driver is scaled for
// the machine it runs on (tests/windows/deadline.h).
bool WaitUntil(const std::function<bool()>& condition, Duration deadline = kDeadline);

// The folder of the running test program, with a trailing backslash.
std::wstring ProgramFolder();
std::wstring StandinPath();
std::wstring TrainerPath();

// A new empty folder under the temp folder, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::wstring& Path() const { return path_; }  // with a trailing backslash
  // Copies a file into the folder; returns the copy's path, or "" on failure.
  std::wstring Copy(const std::wstring& file) const;
  std::vector<std::wstring> FileNames() const;

 private:
  std::wstring path_;
};

// A program started by the driver and ended by it at the latest when the
// object goes away (by closing its windows, then by force).
class Process {
 public:
  Process() = default;
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Start(const std::wstring& exe, const std::wstring& arguments, const std::wstring& folder);
  bool Running() const;
  DWORD Pid() const { return info_.dwProcessId; }
  DWORD ExitCode() const;  // STILL_ACTIVE while it runs
  // Waits for a visible top-level window of this process; class "" takes any
  // class except message boxes ("#32770").
  HWND WaitForWindow(const std::wstring& windowClass, Duration deadline = kDeadline) const;
  // WM_CLOSE to its windows, then waits; ends it by force after the deadline.
  // Returns true when it ended by itself.
  bool Stop(Duration deadline = kDeadline);

 private:
  PROCESS_INFORMATION info_{};
};

// Raw memory of another process.
bool ReadMemory(DWORD pid, uint32_t address, void* out, size_t size);
bool WriteMemory(DWORD pid, uint32_t address, const void* data, size_t size);

class StandinGame {
 public:
  // options: the stand-in's command line, for example L"--set=2 --paused".
  bool Start(const std::wstring& options, const ScratchFolder& folder);
  Process& process() { return process_; }
  HWND Window() const { return window_; }
  DWORD Pid() const { return process_.Pid(); }

  int32_t Read32(uint32_t address) const;  // -1 on failure, like the trainer's reads
  bool Write32(uint32_t address, int32_t value) const;
  std::vector<uint8_t> ReadBytes(uint32_t address, size_t size) const;  // empty on failure
  bool WriteBytes(uint32_t address, const std::vector<uint8_t>& bytes) const;

  // The stand-in's test messages (standin/standin.h).
  LRESULT Send(standin::Message message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  int32_t GainExperience(int32_t n) const {
    return static_cast<int32_t>(Send(standin::kGainExperience, static_cast<WPARAM>(n)));
  }
  int32_t GainMoney(int32_t n) const {
    return static_cast<int32_t>(Send(standin::kGainMoney, static_cast<WPARAM>(n)));
  }
  int32_t CheckMonsters() const { return static_cast<int32_t>(Send(standin::kCheckMonsters)); }
  void SetHp(int32_t hp) const { Send(standin::kSetHp, static_cast<WPARAM>(hp)); }
  void SetPaused(bool paused) const { Send(standin::kSetPaused, paused ? 1 : 0); }
  void Step() const { Send(standin::kStep); }
  void SetMonster(int index, int32_t entry) const {
    Send(standin::kSetMonster, static_cast<WPARAM>(index), entry);
  }
  bool RunsSiteCode() const { return Send(standin::kRunsSiteCode) == 1; }
  // The game's own thread steps flat out; stopping returns the steps it ran.
  int32_t SetBusy(bool busy) const {
    return static_cast<int32_t>(Send(standin::kSetBusy, busy ? 1 : 0));
  }
  int32_t CutRuns() const { return static_cast<int32_t>(Send(standin::kCutRuns)); }
  int32_t KillCount() const { return static_cast<int32_t>(Send(standin::kKillCount)); }

 private:
  Process process_;
  HWND window_ = nullptr;
};

struct MessageBoxInfo {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
  bool hasYes = false, hasNo = false, hasOk = false;
  bool hasIcon = false;  // a visible icon beside the text
};

class Trainer {
 public:
  Trainer();
  ~Trainer();  // stops the trainer, then waits for pending actions
  Trainer(const Trainer&) = delete;
  Trainer& operator=(const Trainer&) = delete;

  // Copies the program (ravelin.exe unless told) into folder and starts it
  // there; waits for its main window.
  bool Start(const ScratchFolder& folder, const std::wstring& exe = TrainerPath(),
             const std::wstring& arguments = L"");
  bool Stop(Duration deadline = kDeadline);
  Process& process() { return process_; }
  HWND MainWindow() const { return main_; }
  std::wstring Title() const;

  // The control of that name, nullptr when the window has none.
  HWND Control(std::wstring_view name) const;

  // Input. Each returns false when the control is missing or the trainer did
  // not take the input within the deadline.
  // WM_CHAR per character, at the end of the text; with replace, the keys
  // replace the whole text as typing over a selection does.
  bool Type(std::wstring_view name, std::wstring_view keys, bool replace = false);
  bool SetText(std::wstring_view name, std::wstring_view text);  // WM_SETTEXT
  bool Focus(std::wstring_view name);  // moves the keyboard focus, so focus-loss rules run
  bool Click(std::wstring_view name);  // buttons, check boxes, radio buttons
  bool Pick(std::wstring_view name,
            int index);  // drop-down or list box, with its selection-changed
  bool Slide(std::wstring_view name, int position);  // the slider, as a drag ends
  bool ShowPage(int page);                           // the tab control's page

  // Reads.
  std::wstring Text(std::wstring_view name) const;
  bool Enabled(std::wstring_view name) const;
  bool Checked(std::wstring_view name) const;
  int Selection(std::wstring_view name) const;  // -1 for none
  std::vector<std::wstring> Items(std::wstring_view name) const;
  int Position(std::wstring_view name) const;  // the slider
  int Page() const;
  // The status line reads that the game is loaded: the monitor has attached
  // it and enabled the feature controls. Enabled controls alone prove
  // nothing: they are enabled from the window's creation until the first
  // reading is shown, and a reading without the game disables them again.
  bool ShowsGameLoaded() const;

  // Message boxes shown by the trainer.
  std::optional<MessageBoxInfo> FindMessageBox() const;
  std::optional<MessageBoxInfo> WaitForMessageBox(Duration deadline = kDeadline) const;
  // The box with that text, among all that are open (one box can stand over
  // another).
  std::optional<MessageBoxInfo> WaitForMessageBoxWith(std::wstring_view text,
                                                      Duration deadline = kDeadline) const;
  // Answers with IDYES, IDNO or IDOK and waits until the box is gone.
  bool AnswerMessageBox(const MessageBoxInfo& box, int answer, Duration deadline = kDeadline);

 private:
  // Runs a SendMessage-style action on a worker thread; see the top of the file.
  bool Act(std::function<bool()> action);
  LRESULT Query(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  static MessageBoxInfo InfoOf(HWND box);

  Process process_;
  HWND main_ = nullptr;
  struct Pending;
  std::vector<std::shared_ptr<Pending>> pending_;
};

}  // namespace ravelin::e2e
