#include "gamelink/win32_process_port.h"

#include <windows.h>

namespace ravelin {
namespace {

// The access mask the game link has always asked for (PROCESS_ALL_ACCESS as
// XP defines it, accepted by every later Windows and by Wine).
constexpr DWORD kGameAccess = 0x1F0FFF;

HANDLE ToHandle(ProcessToken process) {
  return reinterpret_cast<HANDLE>(process);
}

// Per thread, as GetLastError is: the monitor, the guards and the window's
// thread open processes at the same time.
thread_local bool tLastOpenDenied = false;

}  // namespace

ProcessToken Win32ProcessPort::Open(int32_t pid) {
  const HANDLE process =
      pid == -1 ? GetCurrentProcess() : OpenProcess(kGameAccess, FALSE, static_cast<DWORD>(pid));
  tLastOpenDenied = !process && GetLastError() == ERROR_ACCESS_DENIED;
  return reinterpret_cast<ProcessToken>(process);
}

bool Win32ProcessPort::Read(ProcessToken process, uint32_t address, void* out, size_t size) {
  if (process == 0) return false;
  return ReadProcessMemory(ToHandle(process), reinterpret_cast<LPCVOID>(uintptr_t{address}), out,
                           size, nullptr) != FALSE;
}

bool Win32ProcessPort::Write(ProcessToken process, uint32_t address, const void* data,
                             size_t size) {
  if (process == 0) return false;
  return WriteProcessMemory(ToHandle(process), reinterpret_cast<LPVOID>(uintptr_t{address}), data,
                            size, nullptr) != FALSE;
}

void Win32ProcessPort::Close(ProcessToken process) {
  // Closing the pseudo-handle is harmless; a failed open (NULL) is skipped.
  if (process != 0) CloseHandle(ToHandle(process));
}

bool Win32ProcessPort::LastOpenDenied() const {
  return tLastOpenDenied;
}

uint64_t Win32ProcessPort::CreationTime(ProcessToken process) {
  if (process == 0) return 0;
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(ToHandle(process), &created, &exited, &kernel, &user)) return 0;
  return (uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

uint64_t Win32ProcessPort::ProcessCreationTime(int32_t pid) {
  const ProcessToken process = Hold(pid);
  if (process == 0) return 0;
  const uint64_t created = CreationTime(process);
  Close(process);
  return created;
}

ProcessToken Win32ProcessPort::Hold(int32_t pid) {
  if (pid <= 0) return 0;
  // Limited query rights are granted even on a process that runs with more
  // rights than this one. Any open handle keeps the process object, and with
  // it its id, until it is closed.
  return reinterpret_cast<ProcessToken>(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
}

int32_t Win32ProcessPort::OwnPid() const {
  return static_cast<int32_t>(GetCurrentProcessId());
}

}  // namespace ravelin
