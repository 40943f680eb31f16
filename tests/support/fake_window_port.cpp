#include "tests/support/fake_window_port.h"

#include <algorithm>

namespace ravelin::testing {

FakeWindowPort::Window* FakeWindowPort::Find(WindowHandle window) {
  for (Window& w : windows_) {
    if (w.record.handle == window) return &w;
  }
  return nullptr;
}

FakeWindowPort::Window* FakeWindowPort::Ask(WindowHandle window) {
  Window* w = Find(window);
  if (w && w->removeOnceFound && w->found) {
    std::erase_if(windows_, [&](const Window& x) { return x.record.handle == window; });
    return nullptr;
  }
  return w;
}

namespace {
wchar_t FoldAscii(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}
bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return FoldAscii(x) == FoldAscii(y); });
}
}  // namespace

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

void FakeWindowPort::RemoveOnceFound(WindowHandle window) {
  std::lock_guard lock(mutex_);
  if (Window* w = Find(window)) w->removeOnceFound = true;
}

void FakeWindowPort::MoveToFrontLocked(WindowHandle window) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const Window& w) { return w.record.handle == window; });
  if (it != windows_.end()) std::rotate(windows_.begin(), it, it + 1);
}

void FakeWindowPort::MoveToFront(WindowHandle window) {
  std::lock_guard lock(mutex_);
  MoveToFrontLocked(window);
}

void FakeWindowPort::MoveToFrontAtLookup(WindowHandle window, int lookup) {
  std::lock_guard lock(mutex_);
  moving_ = window;
  lookupsBeforeMove_ = lookup;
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
  std::erase_if(windows_, [](const Window& w) { return w.removeOnceFound && w.visible; });
  return records;
}

WindowHandle FakeWindowPort::NextTopWindowOfClass(std::wstring_view className, WindowHandle after) {
  std::lock_guard lock(mutex_);
  if (lookupsBeforeMove_ > 0 && --lookupsBeforeMove_ == 0) MoveToFrontLocked(moving_);
  auto it = windows_.begin();
  if (after != 0) {
    it = std::find_if(windows_.begin(), windows_.end(),
                      [&](const Window& w) { return w.record.handle == after; });
    if (it == windows_.end()) return 0;  // as the system: a vanished window ends the walk
    ++it;
  }
  it = std::find_if(it, windows_.end(), [&](const Window& w) {
    return SameIgnoringCase(w.record.className, className);
  });
  if (it == windows_.end()) return 0;
  it->found = true;
  return it->record.handle;
}

bool FakeWindowPort::IsTopWindowVisible(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Ask(window);
  return w && w->visible;
}

std::wstring FakeWindowPort::ClassName(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Ask(window);
  return w ? w->record.className : L"";
}

std::wstring FakeWindowPort::Title(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Ask(window);
  return w ? w->record.title : L"";
}

std::vector<ProcessRecord> FakeWindowPort::Processes() {
  std::lock_guard lock(mutex_);
  ++snapshots_;
  return processes_;
}

bool FakeWindowPort::IsWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return Ask(window) != nullptr;
}

int32_t FakeWindowPort::WindowProcessId(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const Window* w = Ask(window);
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
