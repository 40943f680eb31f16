#include "tests/support/fake_process_port.h"

#include <algorithm>
#include <cstring>

namespace ravelin::testing {
namespace {
constexpr ProcessToken kPseudoHandle = static_cast<ProcessToken>(-1);
thread_local bool tLastOpenDenied = false;  // per thread, as the Win32 port keeps it

int32_t LittleEndianInt32(const std::vector<uint8_t>& b) {
  return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                              (static_cast<uint32_t>(b[3]) << 24));
}
}  // namespace

void FakeProcessPort::AddProcess(int32_t pid, uint32_t base, uint32_t size) {
  std::lock_guard lock(mutex_);
  processes_[pid].push_back(Region{base, std::vector<uint8_t>(size)});
  if (!created_.count(pid)) created_[pid] = ++nextCreated_;
}

void FakeProcessPort::Deny(int32_t pid) {
  std::lock_guard lock(mutex_);
  denied_.insert(pid);
}

void FakeProcessPort::Allow(int32_t pid) {
  std::lock_guard lock(mutex_);
  denied_.erase(pid);
}

bool FakeProcessPort::LastOpenDenied() const {
  return tLastOpenDenied;
}

void FakeProcessPort::MapRegion(int32_t pid, uint32_t base, uint32_t size) {
  std::lock_guard lock(mutex_);
  processes_[pid].push_back(Region{base, std::vector<uint8_t>(size)});
}

void FakeProcessPort::RemoveProcess(int32_t pid) {
  std::lock_guard lock(mutex_);
  processes_.erase(pid);
  created_.erase(pid);
}

bool FakeProcessPort::ReuseProcessId(int32_t pid) {
  std::lock_guard lock(mutex_);
  if (HoldCountLocked(pid) > 0) return false;
  for (Region& region : processes_[pid]) std::fill(region.bytes.begin(), region.bytes.end(), 0);
  created_[pid] = ++nextCreated_;
  return true;
}

size_t FakeProcessPort::HoldCountLocked(int32_t pid) const {
  auto created = created_.find(pid);
  if (created == created_.end()) return 0;
  size_t count = 0;
  for (const auto& [token, opened] : open_) {
    count += opened.held && opened.pid == pid && opened.created == created->second;
  }
  return count;
}

size_t FakeProcessPort::HoldCount(int32_t pid) const {
  std::lock_guard lock(mutex_);
  return HoldCountLocked(pid);
}

ProcessToken FakeProcessPort::Hold(int32_t pid) {
  std::lock_guard lock(mutex_);
  auto created = created_.find(pid);
  if (created == created_.end()) return 0;
  const ProcessToken token = nextToken_++;
  open_[token] = {pid, created->second, true};
  return token;
}

uint64_t FakeProcessPort::CreationTimeOf(int32_t pid) const {
  std::lock_guard lock(mutex_);
  auto it = created_.find(pid);
  return it == created_.end() ? 0 : it->second;
}

void FakeProcessPort::BeforeNextCreationTime(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  beforeCreationTime_ = std::move(hook);
}

int FakeProcessPort::CreationTimesById() const {
  std::lock_guard lock(mutex_);
  return creationTimesById_;
}

int FakeProcessPort::CreationTimesByToken() const {
  std::lock_guard lock(mutex_);
  return creationTimesByToken_;
}

uint64_t FakeProcessPort::ProcessCreationTime(int32_t pid) {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    ++creationTimesById_;
    hook.swap(beforeCreationTime_);
  }
  if (hook) hook();
  {
    std::lock_guard lock(mutex_);
    if (TakeCreationTimeFailure()) return 0;
  }
  return CreationTimeOf(pid);
}

void FakeProcessPort::FailCreationTimes(int n) {
  std::lock_guard lock(mutex_);
  failCreationTimes_ = n;
}

bool FakeProcessPort::TakeCreationTimeFailure() {
  if (failCreationTimes_ <= 0) return false;
  --failCreationTimes_;
  return true;
}

void FakeProcessPort::FailWrite(int n, bool andAfter) {
  std::lock_guard lock(mutex_);
  failWrite_ = n;
  failAfter_ = andAfter;
}

uint64_t FakeProcessPort::CreationTime(ProcessToken process) {
  std::lock_guard lock(mutex_);
  ++creationTimesByToken_;
  if (TakeCreationTimeFailure()) return 0;
  auto it = open_.find(process);
  return it == open_.end() ? 0 : it->second.created;
}

uint8_t* FakeProcessPort::LocateFor(ProcessToken process, uint32_t address, size_t size) {
  auto it = open_.find(process);
  // A hold has query rights only.
  if (it == open_.end() || it->second.held) return nullptr;
  auto created = created_.find(it->second.pid);
  if (created == created_.end() || created->second != it->second.created) return nullptr;
  return Locate(it->second.pid, address, size);
}

uint8_t* FakeProcessPort::Locate(int32_t pid, uint32_t address, size_t size) {
  auto it = processes_.find(pid);
  if (it == processes_.end()) return nullptr;
  for (Region& region : it->second) {
    const uint64_t end = static_cast<uint64_t>(region.base) + region.bytes.size();
    if (address >= region.base && static_cast<uint64_t>(address) + size <= end) {
      return region.bytes.data() + (address - region.base);
    }
  }
  return nullptr;
}

void FakeProcessPort::Poke(int32_t pid, uint32_t address, const std::vector<uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  if (uint8_t* p = Locate(pid, address, bytes.size())) std::memcpy(p, bytes.data(), bytes.size());
}

void FakeProcessPort::PokeInt32(int32_t pid, uint32_t address, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  Poke(pid, address,
       {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
        static_cast<uint8_t>(v >> 24)});
}

std::vector<uint8_t> FakeProcessPort::Peek(int32_t pid, uint32_t address, size_t size) const {
  std::lock_guard lock(mutex_);
  auto* self = const_cast<FakeProcessPort*>(this);
  const uint8_t* p = self->Locate(pid, address, size);
  return p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

int32_t FakeProcessPort::PeekInt32(int32_t pid, uint32_t address) const {
  const std::vector<uint8_t> b = Peek(pid, address, 4);
  return b.size() == 4 ? LittleEndianInt32(b) : -1;
}

std::vector<Transfer> FakeProcessPort::Transfers() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<Transfer> FakeProcessPort::Writes() const {
  std::lock_guard lock(mutex_);
  std::vector<Transfer> writes;
  for (const Transfer& t : log_) {
    if (t.kind == Transfer::kWrite) writes.push_back(t);
  }
  return writes;
}

std::vector<std::pair<uint32_t, int32_t>> FakeProcessPort::Int32Writes() const {
  std::vector<std::pair<uint32_t, int32_t>> writes;
  for (const Transfer& t : Writes()) {
    writes.emplace_back(t.address,
                        t.bytes.size() == 4 ? LittleEndianInt32(t.bytes) : kNotFourBytes);
  }
  return writes;
}

void FakeProcessPort::ClearTransfers() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

size_t FakeProcessPort::OpenCount() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}

int32_t FakeProcessPort::PidOf(ProcessToken process) const {
  if (process == kPseudoHandle) return -1;
  auto it = open_.find(process);
  return it == open_.end() ? 0 : it->second.pid;
}

ProcessToken FakeProcessPort::Open(int32_t pid) {
  std::lock_guard lock(mutex_);
  tLastOpenDenied = false;
  if (pid == -1) {
    log_.push_back({Transfer::kOpen, -1, 0, {}, true});
    return kPseudoHandle;
  }
  const bool exists = processes_.count(pid) > 0;
  tLastOpenDenied = exists && denied_.count(pid) > 0;
  log_.push_back({Transfer::kOpen, pid, 0, {}, exists && !tLastOpenDenied});
  if (!exists || tLastOpenDenied) return 0;
  const ProcessToken token = nextToken_++;
  open_[token] = {pid, created_[pid]};
  return token;
}

bool FakeProcessPort::Read(ProcessToken process, uint32_t address, void* out, size_t size) {
  std::lock_guard lock(mutex_);
  const int32_t pid = PidOf(process);
  // The own process has no mapped memory here; a pseudo-handle read fails
  // unless a test maps one for pid -1.
  uint8_t* p =
      process == kPseudoHandle ? Locate(-1, address, size) : LocateFor(process, address, size);
  log_.push_back({Transfer::kRead, pid, address, std::vector<uint8_t>(size), p != nullptr});
  if (!p) return false;
  std::memcpy(out, p, size);
  return true;
}

bool FakeProcessPort::Write(ProcessToken process, uint32_t address, const void* data, size_t size) {
  std::lock_guard lock(mutex_);
  const int32_t pid = PidOf(process);
  uint8_t* p =
      process == kPseudoHandle ? Locate(-1, address, size) : LocateFor(process, address, size);
  if (failWrite_ > 0 && --failWrite_ == 0) {
    p = nullptr;
    if (failAfter_) failWrite_ = 1;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  log_.push_back(
      {Transfer::kWrite, pid, address, std::vector<uint8_t>(bytes, bytes + size), p != nullptr});
  if (!p) return false;
  std::memcpy(p, data, size);
  return true;
}

void FakeProcessPort::Close(ProcessToken process) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(process);
  const bool held = it != open_.end() && it->second.held;
  if (!held) log_.push_back({Transfer::kClose, PidOf(process), 0, {}, true});
  open_.erase(process);
}

}  // namespace ravelin::testing
