#include "gamelink/denied_write_notice.h"

namespace ravelin {
namespace {

// What this thread's last Open through a notice found; the Write of the same
// transfer follows it on the same thread (game access opens, moves the bytes
// once and closes).
struct LastOpen {
  const DeniedWriteNotice* notice = nullptr;
  int32_t pid = 0;
  bool denied = false;
};
thread_local LastOpen tLastOpen;

// The QuietDeniedWrites scopes open on this thread, and whether the innermost
// met a refusal.
struct Quiet {
  int depth = 0;
  bool met = false;
};
thread_local Quiet tQuiet;

}  // namespace

QuietDeniedWrites::QuietDeniedWrites() : outerMet_(tQuiet.met) {
  ++tQuiet.depth;
  tQuiet.met = false;
}

QuietDeniedWrites::~QuietDeniedWrites() {
  --tQuiet.depth;
  tQuiet.met = tQuiet.met || outerMet_;
}

bool QuietDeniedWrites::MetRefusal() const {
  return tQuiet.met;
}

ProcessToken DeniedWriteNotice::Open(int32_t pid) {
  const ProcessToken process = port_.Open(pid);
  tLastOpen = {this, pid, process == 0 && port_.LastOpenDenied()};
  return process;
}

bool DeniedWriteNotice::Read(ProcessToken process, uint32_t address, void* out, size_t size) {
  return port_.Read(process, address, out, size);
}

bool DeniedWriteNotice::Write(ProcessToken process, uint32_t address, const void* data,
                              size_t size) {
  const bool refused = process == 0 && tLastOpen.notice == this && tLastOpen.denied;
  if (refused && tQuiet.depth > 0) {
    tQuiet.met = true;
  } else if (refused && toldPid_.exchange(tLastOpen.pid) != tLastOpen.pid) {
    // Told once per game: a new game (another id) refusing again is told again.
    form_.Post([this] { prompt_.Show(kInfoCaption, kDeniedWriteText, PromptButtons::kOk); });
  }
  return port_.Write(process, address, data, size);
}

void DeniedWriteNotice::Close(ProcessToken process) {
  port_.Close(process);
}

uint64_t DeniedWriteNotice::CreationTime(ProcessToken process) {
  return port_.CreationTime(process);
}

uint64_t DeniedWriteNotice::ProcessCreationTime(int32_t pid) {
  return port_.ProcessCreationTime(pid);
}

ProcessToken DeniedWriteNotice::Hold(int32_t pid) {
  return port_.Hold(pid);
}

int32_t DeniedWriteNotice::OwnPid() const {
  return port_.OwnPid();
}

bool DeniedWriteNotice::LastOpenDenied() const {
  return port_.LastOpenDenied();
}

}  // namespace ravelin
