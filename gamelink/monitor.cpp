#include "gamelink/monitor.h"

#include <algorithm>

#include "gamelink/find_top_window.h"
#include "gamelink/game_access.h"
#include "gamelink/globals.h"
#include "gamelink/map_names.h"
#include "ui/control_table.h"
#include "ui/convert.h"

namespace ravelin {

// What one cycle shows; built on the monitor thread, applied on the window's.
struct GameMonitor::Display {
  bool loaded = false;
  // A not-loaded cycle was merged in: uncheck the boxes, empty the list.
  bool unloadSeen = false;
  uint64_t unloadNumber = 0;  // the last not-loaded cycle's number
  CharacterStatus shown{};    // the previous cycle's values
  // 标签28 after the cycle; nothing when it keeps its text.
  std::optional<std::wstring> location;
};

// A display not taken after this many cycles sends a new task (one second).
constexpr int kRepostAfterHands = 5;

// Carries displays to the window's thread. Posted tasks hold it weakly, so a
// task that runs after the monitor is gone does nothing.
class GameMonitor::Pipe : public std::enable_shared_from_this<Pipe> {
 public:
  Pipe(Form& form, WindowHandle mainWindow, WindowPort& windows,
       std::function<void()> boxesUnchecked)
      : form_(form),
        mainWindow_(mainWindow),
        windows_(windows),
        boxesUnchecked_(std::move(boxesUnchecked)) {}

  // Monitor thread. Whether the display was handed: a loaded one identical
  // to what the window already shows is not, so a paused game does not wake
  // the window's thread.
  bool Hand(Display display) {
    {
      std::lock_guard lock(mutex_);
      // A not-loaded display is handed every cycle all the same: it unchecks
      // the boxes and empties the list again.
      if (!pending_ && lastHanded_ && display.loaded && SameAsShown(display)) return false;
      if (display.location) shownLocation_ = *display.location;
      if (pending_) {
        Display& older = *pending_;
        display.unloadSeen = display.unloadSeen || older.unloadSeen;
        display.unloadNumber = std::max(display.unloadNumber, older.unloadNumber);
        if (!display.location) display.location = std::move(older.location);
        older = std::move(display);
        Remember(older);
        // The task on its way may never come (its wake-up lost), or wait
        // behind one that holds the thread: after a while, send another.
        // Whichever runs first shows the display; the other finds nothing.
        if (++handsWaiting_ < kRepostAfterHands) return true;
      } else {
        pending_ = std::move(display);
        Remember(*pending_);
      }
      handsWaiting_ = 0;
    }
    form_.Post([weak = weak_from_this()] {
      if (auto pipe = weak.lock()) pipe->ApplyPending();
    });
    return true;
  }

  // Window's thread: the opacity as the slider stands, at once.
  void FollowSlider() { ApplyOpacity(); }

  // Any thread: the number of the last not-loaded display applied.
  uint64_t UnloadsApplied() const { return unloadsApplied_.load(); }

 private:
  // Window's thread.
  void ApplyPending() {
    std::optional<Display> display;
    {
      std::lock_guard lock(mutex_);
      display.swap(pending_);
      handsWaiting_ = 0;
    }
    if (display) Apply(*display);
  }

  void SetLabel(std::wstring_view label, std::wstring_view text) {
    if (form_.Text(label) != text) form_.SetText(label, text);
  }

  void Apply(const Display& d) {
    ApplyOpacity();
    for (std::wstring_view control : FeatureControls()) {
      if (form_.Enabled(control) != d.loaded) form_.SetEnabled(control, d.loaded);
    }
    if (d.unloadSeen) {
      // Writing checked raises no clicked event, so no patch is undone.
      for (std::wstring_view box : FeatureCheckBoxes()) {
        if (form_.Checked(box)) form_.SetChecked(box, false);
      }
      if (boxesUnchecked_) boxesUnchecked_();
      if (form_.ItemCount(L"列表框1") > 0) form_.DeleteAllItems(L"列表框1");
      unloadsApplied_.store(d.unloadNumber);
    }
    const CharacterStatus& v = d.shown;
    auto pair = [](int32_t left, int32_t right) {
      return Int32ToText(left) + L"/" + Int32ToText(right);
    };
    SetLabel(L"标签_等级", d.loaded ? Int32ToText(v[kStatusLevel]) : L"0");
    SetLabel(L"标签_经验", d.loaded ? Int32ToText(v[kStatusExperience]) : L"0");
    SetLabel(L"标签_HP", d.loaded ? pair(v[kStatusHp], v[kStatusHpMax]) : L"0/0");
    SetLabel(L"标签_MP", d.loaded ? pair(v[kStatusMp], v[kStatusMpMax]) : L"0/0");
    SetLabel(L"标签_负重", d.loaded ? Int32ToText(v[kStatusLoad]) : L"0");
    SetLabel(L"标签_金钱", d.loaded ? Int32ToText(v[kStatusMoney]) : L"0");
    SetLabel(L"标签8", d.loaded ? kLoadedText : kNotLoadedText);
    SetLabel(L"标签31", kCreditText);
    if (d.location) SetLabel(L"标签28", *d.location);
  }

  void ApplyOpacity() {
    if (mainWindow_ == 0) return;
    const std::optional<uint8_t> alpha = SliderAlpha(form_.Position(L"滑块条1"));
    if (!alpha) return;
    // Set again only when something differs: the style and the alpha are
    // what the cycle demands, without redrawing the window 5 times a second.
    // The style is compared with what the system made of the last write (it
    // adds WS_EX_WINDOWEDGE to a framed window).
    if (alpha == appliedAlpha_ && windows_.ExStyle(mainWindow_) == appliedStyle_) return;
    SetWindowAlpha(windows_, mainWindow_, *alpha, 0, false);
    appliedAlpha_ = alpha;
    appliedStyle_ = windows_.ExStyle(mainWindow_);
  }

  // Under mutex_: what the last display handed shows once applied.
  bool SameAsShown(const Display& d) const {
    return d.loaded == shownLoaded_ && d.shown == shownValues_ &&
           (!d.location || *d.location == shownLocation_);
  }

  void Remember(const Display& d) {
    lastHanded_ = true;
    shownLoaded_ = d.loaded;
    shownValues_ = d.shown;
  }

  Form& form_;
  const WindowHandle mainWindow_;
  WindowPort& windows_;
  std::function<void()> boxesUnchecked_;
  Mutex mutex_;
  std::optional<Display> pending_;
  int handsWaiting_ = 0;     // displays merged since the last task was sent
  bool lastHanded_ = false;  // a display was handed at all
  bool shownLoaded_ = false;
  CharacterStatus shownValues_{};
  std::wstring shownLocation_;
  std::atomic<uint64_t> unloadsApplied_{0};
  std::optional<uint8_t> appliedAlpha_;  // window's thread only
  uint32_t appliedStyle_ = 0;
};

GameMonitor::GameMonitor(Form& form, WindowHandle mainWindow, ProcessPort& processes,
                         WindowPort& windows, StatusBoard& board, GameAttachment& attachment,
                         std::function<void()> boxesUnchecked)
    : processes_(processes),
      windows_(windows),
      board_(board),
      attachment_(attachment),
      pipe_(std::make_shared<Pipe>(form, mainWindow, windows, std::move(boxesUnchecked))) {
  // The opacity follows the slider at once, whether or not a display comes.
  form.On(L"滑块条1", FormEvent::kContentChanged, [weak = std::weak_ptr<Pipe>(pipe_)] {
    if (auto pipe = weak.lock()) pipe->FollowSlider();
  });
}

GameMonitor::~GameMonitor() {
  Stop();
}

bool LetsGoOfHeldGame(bool windowThere, HeldIdentity identity) {
  return !windowThere || identity == HeldIdentity::kOther;
}

GameMonitor::Found GameMonitor::FindGame(ProcessToken& firstOpen) {
  firstOpen = 0;
  const GameTarget held = attachment_.Current();
  if (held.pid != -1) {
    // The attached process stays the game while it owns a visible game
    // window, whichever window comes first; a process that has taken over
    // its id is another one. The search has just found the window visible
    // and owned by the pid: nothing more to ask of it.
    const WindowHandle window = FindProcessWindow(windows_, kGameWindowClass, held.pid);
    const bool windowThere = window != kNoWindow && window != 0;
    HeldIdentity identity = HeldIdentity::kUnknown;
    if (windowThere) {
      // The identity is asked on the first value's own handle; only a game
      // that refuses the full open is asked apart, with the least rights.
      uint64_t now = 0;
      if (IsWritableGamePid(processes_, held.pid)) firstOpen = processes_.Open(held.pid);
      now = firstOpen != 0 ? processes_.CreationTime(firstOpen)
                           : ReadProcessIdentity(processes_, held.pid);
      if (now != 0) identity = now == held.identity ? HeldIdentity::kSame : HeldIdentity::kOther;
    }
    if (identity != HeldIdentity::kSame && firstOpen != 0) {
      processes_.Close(firstOpen);
      firstOpen = 0;
    }
    if (LetsGoOfHeldGame(windowThere, identity)) {
      attachment_.Detach();
      return Found::kNone;
    }
    return identity == HeldIdentity::kSame ? Found::kIdentified : Found::kUnidentified;
  }
  // Until the window's thread has shown the last not-loaded cycle, a box
  // may still be checked for the game that went away.
  if (pipe_->UnloadsApplied() < unloadsHanded_) return Found::kNone;
  const WindowHandle window = FindTopWindow(windows_, L"", kGameWindowClass, L"");
  if (window == kNoWindow || window == 0) return Found::kNone;
  const int32_t owner = windows_.WindowProcessId(window);
  // Loaded means attached: an owner that cannot be told apart from a later
  // process of its id is no game, or a later cycle would take another one
  // without a not-loaded cycle between them.
  if (!IsWritableGamePid(processes_, owner)) return Found::kNone;
  const uint64_t identity = ReadProcessIdentity(processes_, owner);
  if (identity == 0) return Found::kNone;
  // The identity is the window owner's only if the window outlived the
  // question: a window dies with its process, and a process given the id in
  // between owns no such window.
  if (windows_.WindowProcessId(window) != owner) return Found::kNone;
  attachment_.Attach(owner, identity);
  return Found::kIdentified;
}

void GameMonitor::RunCycle() {
  ProcessToken firstOpen = 0;
  const Found found = FindGame(firstOpen);
  const bool loaded = found != Found::kNone;
  const GameTarget target = attachment_.Current();
  GamePid.store(target.pid);

  Display display;
  display.loaded = loaded;
  display.unloadSeen = !loaded;
  display.shown = status_;
  if (!loaded) display.location = L" ";

  // Only the attached game is read, and only once its identity was checked
  // this cycle; otherwise every value holds what a failed read gives. The
  // check is made once per cycle: the reads only show values, and every
  // write checks the identity itself. Each value has an open of its own;
  // the first reuses the open its identity was checked on.
  const bool attached = found == Found::kIdentified && IsWritableGamePid(processes_, target.pid);
  StatusReadOk readOk{};
  for (int i = 0; i < kStatusCount; ++i) {
    int32_t value = -1;
    uint8_t bytes[4] = {};
    const uint32_t address = ParseAddressText(kStatusAddressTexts[i]);
    bool ok = false;
    if (attached && firstOpen != 0) {
      ok = processes_.Read(firstOpen, address, bytes, sizeof bytes);
      processes_.Close(firstOpen);
      firstOpen = 0;
    } else if (attached) {
      ok = ReadGameBytes(processes_, target.pid, address, bytes, sizeof bytes);
    }
    if (ok) {
      value = static_cast<int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                   (static_cast<uint32_t>(bytes[3]) << 24));
      readOk[i] = true;
    }
    if (i == kStatusX || i == kStatusY) {
      // Wraps like the 32-bit value it is instead of overflowing.
      value = static_cast<int32_t>(static_cast<uint32_t>(value) + kCoordinateBias);
    }
    status_[i] = value;
  }
  if (firstOpen != 0) processes_.Close(firstOpen);
  board_.Publish(target, loaded, status_, readOk);

  if (auto name = MapName(status_[kStatusMapGroup], status_[kStatusMapNumber])) {
    display.location = LocationText(*name, status_[kStatusX], status_[kStatusY]);
  }
  if (!loaded) display.unloadNumber = unloadsHanded_ + 1;
  if (pipe_->Hand(std::move(display)) && !loaded) ++unloadsHanded_;
}

void GameMonitor::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(stopMutex_);
    stop_ = false;
  }
  thread_ = Thread([this] { Run(); });
}

void GameMonitor::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(stopMutex_);
    stop_ = true;
  }
  stopChanged_.notify_all();
  thread_.join();
}

void GameMonitor::Run() {
  using Clock = SteadyClock;
  Clock::time_point next = Clock::now();
  while (RunFlag.load() == 1) {
    RunCycle();
    // A steady 200 ms beat; after an overlong cycle the next one still waits.
    const Clock::time_point now = Clock::now();
    next += kMonitorPeriod;
    if (next <= now) next = now + kMonitorPeriod;
    std::unique_lock lock(stopMutex_);
    if (stopChanged_.wait_until(lock, next, [this] { return stop_; })) return;
  }
}

}  // namespace ravelin
