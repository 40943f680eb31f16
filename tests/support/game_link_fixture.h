// The game link over the fakes with one game process and its window: what the
// monitor and guard tests share.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gamelink/game_link.h"
#include "gamelink/globals.h"
#include "tests/support/fake_process_port.h"
#include "tests/support/fake_window_port.h"

namespace ravelin::testing {

template <class FormType>
class GameLinkFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kGame = 3120;
  static constexpr WindowHandle kMainWindow = 0x7001;
  // Long enough for a loaded machine, short enough that a fault fails instead of hanging.
  static constexpr std::chrono::seconds kDeadline{10};

  void SetUp() override {
    RunFlag.store(1);
    GamePid.store(0);
    processes.AddProcess(kGame);
  }
  void TearDown() override {
    // Nothing ever reaches the trainer itself or an id of 0, and every open is closed.
    for (const Transfer& t : processes.Transfers()) {
      EXPECT_NE(t.pid, -1);
      EXPECT_NE(t.pid, 0);
      EXPECT_NE(t.pid, FakeProcessPort::kOwnPid);
    }
    EXPECT_EQ(processes.OpenCount(), 0u);
  }

  WindowHandle ShowGame() { return windows.AddWindow(kGame, L"ThunderRT6FormDC", L"麒麟传说"); }

  // One monitor cycle, shown in the form, and handled by every running guard.
  void Cycle() {
    link.Monitor().RunCycle();
    form.DrainPosted();
    const uint64_t sequence = link.Board().Latest().sequence;
    for (Guard* guard : {&link.HpGuard(), &link.MpGuard()}) {
      if (guard->Running()) {
        ASSERT_TRUE(guard->WaitHandled(sequence, kDeadline));
      }
    }
  }

  // True once the board holds a reading newer than `seen`; false at the deadline.
  bool WaitForReadingAfter(uint64_t seen) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (link.Board().Latest().sequence <= seen) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  FormType form;
  FakeProcessPort processes;
  FakeWindowPort windows;
  GameAttachment attachment;
  GameLink link{form, kMainWindow, processes, windows, attachment};
};

}  // namespace ravelin::testing
