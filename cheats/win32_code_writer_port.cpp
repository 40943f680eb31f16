#include "cheats/win32_code_writer_port.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace ravelin {
namespace {

// Snapshot handles are INVALID_HANDLE_VALUE on failure, thread handles NULL.
class Snapshot {
 public:
  explicit Snapshot(DWORD flags) : handle_(CreateToolhelp32Snapshot(flags, 0)) {}
  ~Snapshot() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// A thread that started after the first look is caught by the next one; a
// game that keeps starting threads is given up on.
constexpr int kSnapshotPasses = 4;

// A 64-bit build (the test tier's) may hold a 32-bit game under WOW64 or a
// 64-bit stand-in; the i686 build only ever sees 32-bit threads.
bool IsWow64Target(DWORD pid) {
#ifdef _WIN64
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  BOOL wow64 = FALSE;
  IsWow64Process(process, &wow64);
  CloseHandle(process);
  return wow64 != FALSE;
#else
  (void)pid;
  return false;
#endif
}

bool InstructionPointer(HANDLE thread, bool wow64, uint32_t& ip) {
#ifdef _WIN64
  if (wow64) {
    WOW64_CONTEXT context{};
    context.ContextFlags = WOW64_CONTEXT_CONTROL;
    if (!Wow64GetThreadContext(thread, &context)) return false;
    ip = context.Eip;
    return true;
  }
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  if (!GetThreadContext(thread, &context)) return false;
  // Above 4 GiB no patch byte can lie; report an address outside them all.
  ip = context.Rip > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(context.Rip);
  return true;
#else
  (void)wow64;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  if (!GetThreadContext(thread, &context)) return false;
  ip = context.Eip;
  return true;
#endif
}

}  // namespace

bool ListThreadsOf(uint32_t pid, std::vector<uint32_t>& threadIds) {
  threadIds.clear();
  Snapshot snapshot(TH32CS_SNAPTHREAD);
  if (snapshot.Get() == INVALID_HANDLE_VALUE) return false;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.Get(), &entry); more;
       more = Thread32Next(snapshot.Get(), &entry)) {
    if (entry.th32OwnerProcessID == pid) threadIds.push_back(entry.th32ThreadID);
  }
  return true;
}

bool Win32CodeWriterPort::SuspendNewThreads(uint32_t pid, bool& foundNew) {
  foundNew = false;
  std::vector<uint32_t> threadIds;
  if (!lister_(pid, threadIds)) return false;
  for (const uint32_t id : threadIds) {
    bool known = false;
    for (const Held& held : held_) known = known || held.id == id;
    if (known) continue;
    HANDLE thread = OpenThread(
        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, id);
    if (!thread) {
      // A thread that ended since the snapshot is no danger; anything else is.
      if (GetLastError() == ERROR_INVALID_PARAMETER) continue;
      return false;
    }
    // The id may have gone to a thread of another process since the list was
    // taken: that thread is not the game's to hold. An owner that cannot be
    // told is no thread to leave running either.
    const DWORD owner = GetProcessIdOfThread(thread);
    if (owner != pid) {
      CloseHandle(thread);
      if (owner != 0) continue;
      return false;
    }
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
      CloseHandle(thread);
      return false;
    }
    held_.push_back({thread, id});
    foundNew = true;
  }
  return true;
}

bool Win32CodeWriterPort::SuspendThreads(int32_t pid, std::vector<uint32_t>& instructionPointers) {
  instructionPointers.clear();
  // Holding the own threads would stop the caller itself.
  if (pid <= 0 || static_cast<DWORD>(pid) == GetCurrentProcessId()) return false;
  bool foundNew = true;
  for (int pass = 0; pass < kSnapshotPasses && foundNew; ++pass) {
    if (!SuspendNewThreads(static_cast<uint32_t>(pid), foundNew)) return false;
  }
  if (foundNew || held_.empty()) return false;
  // SuspendThread only asks; reading the context waits until the thread
  // has really stopped, and tells where it stopped.
  const bool wow64 = IsWow64Target(static_cast<DWORD>(pid));
  for (const Held& held : held_) {
    uint32_t ip = 0;
    if (!InstructionPointer(static_cast<HANDLE>(held.thread), wow64, ip)) return false;
    instructionPointers.push_back(ip);
  }
  return true;
}

void Win32CodeWriterPort::ResumeThreads() {
  for (const Held& held : held_) {
    ResumeThread(static_cast<HANDLE>(held.thread));
    CloseHandle(static_cast<HANDLE>(held.thread));
  }
  held_.clear();
}

void Win32CodeWriterPort::FlushInstructions(int32_t pid, uint32_t address, size_t size) {
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, static_cast<DWORD>(pid));
  if (!process) return;
  FlushInstructionCache(process, reinterpret_cast<LPCVOID>(uintptr_t{address}), size);
  CloseHandle(process);
}

void Win32CodeWriterPort::Pause() {
  Sleep(2);
}

}  // namespace ravelin
