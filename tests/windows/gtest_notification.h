// GoogleTest's Notification is written with std::mutex, which the C++
// library of the Win32 thread model lacks (see cmake/mingw-i686.cmake).
// gtest-port.h takes this one instead, a Win32 event, when
// GTEST_HAS_NOTIFICATION_ is set; the Windows tier's CMakeLists includes it
// ahead of every gtest source and test.
#pragma once

#include <windows.h>

namespace testing::internal {

class Notification {
 public:
  Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace testing::internal
