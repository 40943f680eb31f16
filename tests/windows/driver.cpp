#include "tests/windows/driver.h"

#include <commctrl.h>

#include <atomic>
#include <thread>

#include "gamelink/monitor.h"
#include "ui/control_names.h"

namespace ravelin::e2e {
namespace {

constexpr Duration kPoll = 10ms;
constexpr wchar_t kDialogClass[] = L"#32770";  // message boxes

UINT TimeoutOf(Duration deadline) {
  return static_cast<UINT>(Scaled(deadline).count());
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = L"";
  GetClassNameW(window, name, 256);
  return name;
}

// WM_GETTEXT across processes, with a deadline instead of a hang.
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, TimeoutOf(kDeadline),
                           &length)) {
    return L"";
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_NORMAL, TimeoutOf(kDeadline), &copied)) {
    return L"";
  }
  text.resize(copied);
  return text;
}

struct WindowSearch {
  DWORD pid;
  std::wstring windowClass;  // "" for any but dialogs
  bool dialogs;              // look for message boxes instead
  HWND found = nullptr;
  std::vector<HWND>* all = nullptr;  // every match, not just the first
};

BOOL CALLBACK MatchTopWindow(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search.pid || !IsWindowVisible(window)) return TRUE;
  const std::wstring name = ClassOf(window);
  const bool match = search.dialogs               ? name == kDialogClass
                     : search.windowClass.empty() ? name != kDialogClass
                                                  : name == search.windowClass;
  if (!match) return TRUE;
  if (search.all) {
    search.all->push_back(window);
    return TRUE;
  }
  search.found = window;
  return FALSE;
}

HWND FindTopWindow(DWORD pid, const std::wstring& windowClass, bool dialogs) {
  WindowSearch search{pid, windowClass, dialogs};
  EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct ChildSearch {
  int id;
  HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<ChildSearch*>(param);
  if (GetDlgCtrlID(window) != search.id) return TRUE;
  search.found = window;
  return FALSE;
}

// A message box's text is the static control with id 0xFFFF, on Windows and
// in Wine; should a system use another id, the first static with text is it.
BOOL CALLBACK FirstStaticText(HWND window, LPARAM param) {
  auto& text = *reinterpret_cast<std::wstring*>(param);
  if (ClassOf(window) != L"Static") return TRUE;
  text = TextOf(window);
  return text.empty();
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, Duration deadline) {
  const auto end = std::chrono::steady_clock::now() + Scaled(deadline);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

namespace {
std::wstring FullPath(const std::wstring& relative) {
  wchar_t full[MAX_PATH] = L"";
  GetFullPathNameW((ProgramFolder() + relative).c_str(), MAX_PATH, full, nullptr);
  return full;
}
}  // namespace

std::wstring StandinPath() {
  return FullPath(L"..\\..\\standin\\standin.exe");
}
std::wstring TrainerPath() {
  return FullPath(L"..\\..\\app\\ravelin.exe");
}

ScratchFolder::ScratchFolder() {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  static std::atomic<int> counter{0};
  for (;;) {
    path_ = std::wstring(temp) + L"ravelin-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++) + L"\\";
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
}

ScratchFolder::~ScratchFolder() {
  // A program that just ended may hold its file for a moment.
  WaitUntil(
      [&] {
        for (const std::wstring& name : FileNames()) {
          const std::wstring file = path_ + name;
          SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);  // the trainer hides its DLL
          DeleteFileW(file.c_str());
        }
        return RemoveDirectoryW(path_.c_str()) != 0;
      },
      10s);
}

std::wstring ScratchFolder::Copy(const std::wstring& file) const {
  const std::wstring target = path_ + file.substr(file.find_last_of(L"\\/") + 1);
  return CopyFileW(file.c_str(), target.c_str(), TRUE) ? target : L"";
}

std::vector<std::wstring> ScratchFolder::FileNames() const {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((path_ + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

Process::~Process() {
  if (!info_.hProcess) return;
  Stop();
  CloseHandle(info_.hProcess);
  CloseHandle(info_.hThread);
}

bool Process::Start(const std::wstring& exe, const std::wstring& arguments,
                    const std::wstring& folder) {
  if (info_.hProcess) return false;
  std::wstring command = L"\"" + exe + L"\"";
  if (!arguments.empty()) command += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info_)) {
    info_ = {};
    return false;
  }
  return true;
}

bool Process::Running() const {
  return ExitCode() == STILL_ACTIVE;
}

DWORD Process::ExitCode() const {
  DWORD code = 0;
  if (!info_.hProcess || !GetExitCodeProcess(info_.hProcess, &code)) return 0;
  return code;
}

HWND Process::WaitForWindow(const std::wstring& windowClass, Duration deadline) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        if (!Running()) return true;
        found = FindTopWindow(Pid(), windowClass, false);
        return found != nullptr;
      },
      deadline);
  return found;
}

bool Process::Stop(Duration deadline) {
  if (!info_.hProcess) return true;
  if (!Running()) return true;
  // Message boxes first: a modal loop would keep the main window from
  // closing, and a Yes/No box ignores WM_CLOSE, so it is answered No.
  while (HWND box = FindTopWindow(Pid(), L"", true)) {
    const int answer = GetDlgItem(box, IDNO) ? IDNO : GetDlgItem(box, IDCANCEL) ? IDCANCEL : IDOK;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
    if (!WaitUntil([&] { return !IsWindow(box) || !Running(); }, 5s)) break;
  }
  if (HWND window = FindTopWindow(Pid(), L"", false)) PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(info_.hProcess, TimeoutOf(deadline)) == WAIT_OBJECT_0) return true;
  TerminateProcess(info_.hProcess, 1);
  WaitForSingleObject(info_.hProcess, TimeoutOf(deadline));
  return false;
}

bool ReadMemory(DWORD pid, uint32_t address, void* out, size_t size) {
  HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, pid);
  if (!process) return false;
  SIZE_T done = 0;
  const bool ok =
      ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<uintptr_t>(address)), out,
                        size, &done) &&
      done == size;
  CloseHandle(process);
  return ok;
}

bool WriteMemory(DWORD pid, uint32_t address, const void* data, size_t size) {
  HANDLE process = OpenProcess(PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE, pid);
  if (!process) return false;
  SIZE_T done = 0;
  const bool ok =
      WriteProcessMemory(process, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(address)), data,
                         size, &done) &&
      done == size;
  CloseHandle(process);
  return ok;
}

bool StandinGame::Start(const std::wstring& options, const ScratchFolder& folder) {
  if (!process_.Start(StandinPath(), options, folder.Path())) return false;
  window_ = process_.WaitForWindow(standin::kWindowClass, kStartDeadline);
  return window_ != nullptr;
}

int32_t StandinGame::Read32(uint32_t address) const {
  int32_t value = -1;
  return ReadMemory(Pid(), address, &value, 4) ? value : -1;
}

bool StandinGame::Write32(uint32_t address, int32_t value) const {
  return WriteMemory(Pid(), address, &value, 4);
}

std::vector<uint8_t> StandinGame::ReadBytes(uint32_t address, size_t size) const {
  std::vector<uint8_t> bytes(size);
  if (!ReadMemory(Pid(), address, bytes.data(), size)) bytes.clear();
  return bytes;
}

bool StandinGame::WriteBytes(uint32_t address, const std::vector<uint8_t>& bytes) const {
  return WriteMemory(Pid(), address, bytes.data(), bytes.size());
}

LRESULT StandinGame::Send(standin::Message message, WPARAM wParam, LPARAM lParam) const {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window_, message, wParam, lParam, SMTO_NORMAL, TimeoutOf(kDeadline),
                           &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

struct Trainer::Pending {
  Thread thread;
  std::atomic<bool> done{false};
  std::atomic<bool> result{false};
};

Trainer::Trainer() = default;

Trainer::~Trainer() {
  process_.Stop();
  // Every pending SendMessage has returned once the trainer is gone.
  for (auto& pending : pending_) pending->thread.join();
}

bool Trainer::Start(const ScratchFolder& folder, const std::wstring& program,
                    const std::wstring& arguments) {
  const std::wstring exe = folder.Copy(program);
  if (exe.empty() || !process_.Start(exe, arguments, folder.Path())) return false;
  main_ = process_.WaitForWindow(L"", kStartDeadline);
  return main_ != nullptr;
}

bool Trainer::Stop(Duration deadline) {
  return process_.Stop(deadline);
}

std::wstring Trainer::Title() const {
  return TextOf(main_);
}

HWND Trainer::Control(std::wstring_view name) const {
  ChildSearch search{ControlIdOf(name)};
  if (search.id < 0 || !main_) return nullptr;
  EnumChildWindows(main_, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool Trainer::Act(std::function<bool()> action) {
  auto pending = std::make_shared<Pending>();
  pending->thread = Thread([pending, action = std::move(action)] {
    pending->result = action();
    pending->done = true;
  });
  pending_.push_back(pending);
  bool boxShown = false;
  WaitUntil([&] {
    if (pending->done) return true;
    boxShown = FindTopWindow(process_.Pid(), L"", true) != nullptr;
    return boxShown;
  });
  return pending->done ? pending->result.load() : boxShown;
}

LRESULT Trainer::Query(HWND control, UINT message, WPARAM wParam, LPARAM lParam) const {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(control, message, wParam, lParam, SMTO_NORMAL, TimeoutOf(kDeadline),
                           &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

namespace {
bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, TimeoutOf(kDeadline),
                             &result) != 0;
}
}  // namespace

bool Trainer::Type(std::wstring_view name, std::wstring_view keys, bool replace) {
  HWND control = Control(name);
  if (!control) return false;
  // EM_SETSEL notifies nobody; it places the caret as a user's click would.
  if (replace ? !SendWithin(control, EM_SETSEL, 0, -1)
              : !SendWithin(control, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF)) {
    return false;
  }
  for (wchar_t key : keys) {
    // Repeat count 1 in lParam, as a real key press has.
    if (!Act([=] { return SendWithin(control, WM_CHAR, key, 1); })) return false;
  }
  return true;
}

bool Trainer::SetText(std::wstring_view name, std::wstring_view text) {
  HWND control = Control(name);
  if (!control) return false;
  std::wstring copy(text);
  return Act(
      [=] { return SendWithin(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())); });
}

bool Trainer::Focus(std::wstring_view name) {
  HWND control = Control(name);
  if (!control) return false;
  const DWORD thread = GetWindowThreadProcessId(control, nullptr);
  const bool acted = Act([=] {
    // SetFocus reaches another thread's window only while the two threads
    // share their input state.
    const DWORD self = GetCurrentThreadId();
    MSG none;
    PeekMessageW(&none, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread the queue attaching needs
    if (!AttachThreadInput(self, thread, TRUE)) return false;
    SetFocus(control);
    AttachThreadInput(self, thread, FALSE);
    return true;
  });
  if (!acted) return false;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return WaitUntil([&] { return GetGUIThreadInfo(thread, &info) && info.hwndFocus == control; },
                   5s);
}

bool Trainer::Click(std::wstring_view name) {
  HWND control = Control(name);
  if (!control) return false;
  return Act([=] { return SendWithin(control, BM_CLICK, 0, 0); });
}

bool Trainer::Pick(std::wstring_view name, int index) {
  HWND control = Control(name);
  const ControlRow* row = FindControl(name);
  if (!control || !row) return false;
  const bool list = row->kind == ControlKind::kListBox;
  const UINT select = list ? LB_SETCURSEL : CB_SETCURSEL;
  const WORD notification = list ? LBN_SELCHANGE : CBN_SELCHANGE;
  const int id = GetDlgCtrlID(control);
  HWND parent = GetParent(control);
  // CB_SETCURSEL and LB_SETCURSEL notify nobody; a user's pick sends the
  // selection-changed notification to the parent, so the driver does too.
  return Act([=] {
    return SendWithin(control, select, static_cast<WPARAM>(index), 0) &&
           SendWithin(parent, WM_COMMAND, MAKEWPARAM(id, notification),
                      reinterpret_cast<LPARAM>(control));
  });
}

bool Trainer::Slide(std::wstring_view name, int position) {
  HWND control = Control(name);
  if (!control) return false;
  HWND parent = GetParent(control);
  return Act([=] {
    return SendWithin(control, TBM_SETPOS, TRUE, position) &&
           SendWithin(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                      reinterpret_cast<LPARAM>(control)) &&
           SendWithin(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                      reinterpret_cast<LPARAM>(control));
  });
}

bool Trainer::ShowPage(int page) {
  HWND tab = Control(MainWindowControls()[0].name);
  if (!tab) return false;
  // Without TCS_BUTTONS, moving the focus item selects the page and the tab
  // control itself sends TCN_SELCHANGING and TCN_SELCHANGE to its parent
  // (a WM_NOTIFY could not be sent from another process).
  if (!Act([=] { return SendWithin(tab, TCM_SETCURFOCUS, static_cast<WPARAM>(page), 0); })) {
    return false;
  }
  return Page() == page;
}

std::wstring Trainer::Text(std::wstring_view name) const {
  HWND control = Control(name);
  return control ? TextOf(control) : L"";
}

bool Trainer::ShowsGameLoaded() const {
  return Text(L"标签8") == kLoadedText;
}

bool Trainer::Enabled(std::wstring_view name) const {
  HWND control = Control(name);
  return control && IsWindowEnabled(control);
}

bool Trainer::Checked(std::wstring_view name) const {
  HWND control = Control(name);
  return control && Query(control, BM_GETCHECK) == BST_CHECKED;
}

int Trainer::Selection(std::wstring_view name) const {
  HWND control = Control(name);
  const ControlRow* row = FindControl(name);
  if (!control || !row) return -1;
  return static_cast<int>(
      Query(control, row->kind == ControlKind::kListBox ? LB_GETCURSEL : CB_GETCURSEL));
}

std::vector<std::wstring> Trainer::Items(std::wstring_view name) const {
  std::vector<std::wstring> items;
  HWND control = Control(name);
  const ControlRow* row = FindControl(name);
  if (!control || !row) return items;
  const bool list = row->kind == ControlKind::kListBox;
  const int count = static_cast<int>(Query(control, list ? LB_GETCOUNT : CB_GETCOUNT));
  for (int i = 0; i < count; ++i) {
    const LRESULT length = Query(control, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, i);
    std::wstring text(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
    const LRESULT copied =
        Query(control, list ? LB_GETTEXT : CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    items.push_back(text);
  }
  return items;
}

int Trainer::Position(std::wstring_view name) const {
  HWND control = Control(name);
  return control ? static_cast<int>(Query(control, TBM_GETPOS)) : -1;
}

int Trainer::Page() const {
  HWND tab = Control(MainWindowControls()[0].name);
  return tab ? static_cast<int>(Query(tab, TCM_GETCURSEL)) : -1;
}

// The box's icon is a static control of type SS_ICON holding an icon; a box
// without one has no such control, or an empty or hidden one.
BOOL CALLBACK FindShownIcon(HWND child, LPARAM param) {
  wchar_t className[16] = {};
  GetClassNameW(child, className, 16);
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  if (_wcsicmp(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON &&
      IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0) {
    *reinterpret_cast<bool*>(param) = true;
    return FALSE;
  }
  return TRUE;
}

std::optional<MessageBoxInfo> Trainer::FindMessageBox() const {
  HWND box = FindTopWindow(process_.Pid(), L"", true);
  if (!box) return std::nullopt;
  return InfoOf(box);
}

std::optional<MessageBoxInfo> Trainer::WaitForMessageBoxWith(std::wstring_view text,
                                                             Duration deadline) const {
  std::optional<MessageBoxInfo> found;
  WaitUntil(
      [&] {
        std::vector<HWND> boxes;
        WindowSearch search{process_.Pid(), L"", true};
        search.all = &boxes;
        EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
        for (HWND box : boxes) {
          MessageBoxInfo info = InfoOf(box);
          if (info.text == text) {
            found = std::move(info);
            return true;
          }
        }
        return !process_.Running();
      },
      deadline);
  return found;
}

MessageBoxInfo Trainer::InfoOf(HWND box) {
  MessageBoxInfo info;
  info.window = box;
  info.caption = TextOf(box);
  if (HWND text = GetDlgItem(box, 0xFFFF)) info.text = TextOf(text);
  if (info.text.empty())
    EnumChildWindows(box, FirstStaticText, reinterpret_cast<LPARAM>(&info.text));
  info.hasYes = GetDlgItem(box, IDYES) != nullptr;
  info.hasNo = GetDlgItem(box, IDNO) != nullptr;
  info.hasOk = GetDlgItem(box, IDOK) != nullptr;
  EnumChildWindows(box, FindShownIcon, reinterpret_cast<LPARAM>(&info.hasIcon));
  return info;
}

std::optional<MessageBoxInfo> Trainer::WaitForMessageBox(Duration deadline) const {
  std::optional<MessageBoxInfo> box;
  WaitUntil(
      [&] {
        box = FindMessageBox();
        return box.has_value() || !process_.Running();
      },
      deadline);
  return box;
}

bool Trainer::AnswerMessageBox(const MessageBoxInfo& box, int answer, Duration deadline) {
  HWND button = GetDlgItem(box.window, answer);
  if (!button) return false;
  // Posted, not sent: the box's modal loop runs inside a handler that is
  // itself still inside one of the driver's sends.
  PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  return WaitUntil([&] { return !IsWindow(box.window); }, deadline);
}

}  // namespace ravelin::e2e
