#include "tests/support/fake_window_port.h"

#include <algorithm>

namespace ravelin::testing {

FakeWindowPort::Window* FakeWindowPort::Find(WindowHandle window) {
  for (Window& w : windows_) {
    if (w.record.handle == window) return &w;
  }
  return nullptr;
}

WindowHandle FakeWindowPort::AddWindow(int32_t pid, std::wstring className, std::wstring title,
                                       bool visible) {
  std::lock_guard lock(mutex_);
  Window w;
  w.record.handle = nextHandle_;
  nextHandle_ += 0x10;
  w.record.pid = pid;
  w.record.tid = pid + 1;
  w.record.className = std::move(className);
  w.record.title = std::move(title);
  w.visible = visible;
  windows_.push_back(std::move(w));
  return windows_.back().record.handle;
}

void FakeWindowPort::RemoveWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  std::erase_if(windows_, [&](const Window& w) { return w.record.handle == window; });
}

void FakeWindowPort::SetVisible(WindowHandle window, bool visible) {
  std::lock_guard lock(mutex_);
  if (Window* w = Find(window)) w->visible = visible;
}

void FakeWindowPort::AddProcess(int32_t pid, std::wstring exeName, int32_t parentPid) {
  std::lock_guard lock(mutex_);
  processes_.push_back({parentPid, pid, std::move(exeName)});
}

void FakeWindowPort::RemoveAfterEnumeration(WindowHandle window) {
  std::lock_guard lock(mutex_);
  if (Window* w = Find(window)) w->removeAfterEnumeration = true;
}

FakeWindowPort::Opacity FakeWindowPort::OpacityOf(WindowHandle window) const {
  std::lock_guard lock(mutex_);
  auto it = opacity_.find(window);
  return it == opacity_.end() ? Opacity{} : it->second;
}

void FakeWindowPort::SetExStyleDirectly(WindowHandle window, uint32_t style) {
  std::lock_guard lock(mutex_);
  opacity_[window].exStyle = style;
}

int FakeWindowPort::SnapshotCount() const {
  std::lock_guard lock(mutex_);
  return snapshots_;
}

int FakeWindowPort::EnumerationCount() const {
  std::lock_guard lock(mutex_);
  return enumerations_;
}

std::vector<WindowRecord> FakeWindowPort::VisibleTopWindows() {
  std::lock_guard lock(mutex_);
  ++enumerations_;
  std::vector<WindowRecord> records;
  for (const Window& w : windows_) {
    if (w.visible) records.push_back(w.record);
  }
  std::erase_if(windows_, [](const Window& w) { return w.removeAfterEnumeration; });
  return records;
}

std::vector<ProcessRecord> FakeWindowPort::Processes() {
  std::lock_guard lock(mutex_);
  ++snapshots_;
  return processes_;
}

bool FakeWindowPort::IsWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return Find(window) != nullptr;
}

int32_t FakeWindowPort::WindowProcessId(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Find(window);
  return w ? w->record.pid : 0;
}

uint32_t FakeWindowPort::ExStyle(WindowHandle window) {
  std::lock_guard lock(mutex_);
  auto it = opacity_.find(window);
  return it == opacity_.end() ? 0 : it->second.exStyle;
}

void FakeWindowPort::SetExStyle(WindowHandle window, uint32_t style) {
  std::lock_guard lock(mutex_);
  Opacity& o = opacity_[window];
  o.exStyle = style;
  ++o.styleWrites;
}

void FakeWindowPort::SetLayeredAttributes(WindowHandle window, uint32_t colourKey, uint8_t alpha,
                                          uint32_t flags) {
  std::lock_guard lock(mutex_);
  Opacity& o = opacity_[window];
  o.layered = true;
  o.colourKey = colourKey;
  o.alpha = alpha;
  o.flags = flags;
  ++o.attributeWrites;
}

}  // namespace ravelin::testing
