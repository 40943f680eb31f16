// This test program started a second time with "--target": a real second
// process whose globals lie at the same addresses as in the parent (fixed
// image base). Ended and closed when the object goes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace ravelin::testing {

class SelfChild {
 public:
  SelfChild() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(path) + L"\" --target";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                   &info_);
  }
  ~SelfChild() {
    if (info_.hProcess) {
      TerminateProcess(info_.hProcess, 0);
      WaitForSingleObject(info_.hProcess, 10000);
      CloseHandle(info_.hProcess);
      CloseHandle(info_.hThread);
    }
  }
  SelfChild(const SelfChild&) = delete;
  SelfChild& operator=(const SelfChild&) = delete;

  int32_t Pid() const { return static_cast<int32_t>(info_.dwProcessId); }
  HANDLE Process() const { return info_.hProcess; }
  bool Running() const {
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
  }

 private:
  PROCESS_INFORMATION info_{};
};

}  // namespace ravelin::testing
