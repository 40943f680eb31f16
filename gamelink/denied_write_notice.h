// A process port around the real one that tells the player, once per game,
// when the game's process refuses to be opened for a write: the game runs
// with more rights than Ravelin (as administrator, say), and every change
// would fail silently. The message goes to the window's thread (Form::Post)
// from whichever thread wrote: a handler, a guard.
#pragma once

#include <atomic>
#include <string_view>

#include "gamelink/process_port.h"
#include "ui/form.h"
#include "ui/prompt.h"

namespace ravelin {

inline constexpr std::wstring_view kDeniedWriteText =
    L"修改失败：游戏拒绝了本修改器的写入。\r\n"
    L"游戏可能是以管理员身份运行的，请用与游戏相同的方式启动本修改器"
    L"（例如右键选择“以管理员身份运行”）。";

// While one lives on a thread, a refusal met there is not told: a key works
// the game while the game has the focus, and a box would take it. The scope
// says whether it met one; the next refusal outside a scope is told.
class QuietDeniedWrites {
 public:
  QuietDeniedWrites();
  ~QuietDeniedWrites();
  QuietDeniedWrites(const QuietDeniedWrites&) = delete;
  QuietDeniedWrites& operator=(const QuietDeniedWrites&) = delete;
  bool MetRefusal() const;

 private:
  bool outerMet_;
};

class DeniedWriteNotice final : public ProcessPort {
 public:
  DeniedWriteNotice(ProcessPort& port, Form& form, Prompt& prompt)
      : port_(port), form_(form), prompt_(prompt) {}

  ProcessToken Open(int32_t pid) override;
  bool Read(ProcessToken process, uint32_t address, void* out, size_t size) override;
  // A write through a refused open (token 0, the open denied) is where the
  // player is told, the first time for this game.
  bool Write(ProcessToken process, uint32_t address, const void* data, size_t size) override;
  void Close(ProcessToken process) override;
  uint64_t CreationTime(ProcessToken process) override;
  uint64_t ProcessCreationTime(int32_t pid) override;
  ProcessToken Hold(int32_t pid) override;
  int32_t OwnPid() const override;
  bool LastOpenDenied() const override;

 private:
  ProcessPort& port_;
  Form& form_;
  Prompt& prompt_;
  std::atomic<int32_t> toldPid_{0};  // the game last told about; 0 for none
};

}  // namespace ravelin
