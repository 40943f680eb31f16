// ravelin.exe from start to close, each run in a folder of its own: the skin
// library file and that only its own is loaded, the error path, the title and the locked about box,
// and a few controls driven from outside as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/report_link.h"
#include "app/startup.h"
#include "app/win32_skin_library.h"
#include "tests/windows/deadline.h"
#include "ui/control_names.h"
#include "ui/threads.h"
#include "ui/win32_form_view.h"

namespace ravelin {
namespace {

constexpr DWORD kStartDeadlineMs = 120000;  // Wine under emulation is slow to start

// Build paths come as Unix paths; Wine's Z: drive is the Unix root.
std::wstring FromBuild(const char* unixPath) {
  std::wstring path = L"Z:";
  for (const char* p = unixPath; *p; ++p) path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
  return path;
}

std::vector<char> ReadAll(const std::wstring& path) {
  std::vector<char> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  CloseHandle(file);
  return bytes;
}

bool WriteAll(const std::wstring& path, const std::vector<char>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}

// A fresh folder holding a copy of ravelin.exe.
std::wstring MakeProgramFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"ravelin-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring skin = folder + L"\\SkinH_EL.dll";
  SetFileAttributesW(skin.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(skin.c_str());
  CopyFileW(FromBuild(RAVELIN_EXE).c_str(), (folder + L"\\ravelin.exe").c_str(), FALSE);
  return folder;
}

struct Found {
  DWORD pid;
  const wchar_t* className;
  HWND hwnd;
};

BOOL CALLBACK FindOwnedWindow(HWND hwnd, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  if (pid == found->pid && IsWindowVisible(hwnd) && wcscmp(className, found->className) == 0) {
    found->hwnd = hwnd;
    return FALSE;
  }
  return TRUE;
}

class Program {
 public:
  // suspended: it runs only once Resume is called.
  // startIn: its working folder, as a shortcut's "Start in" gives it; this
  // program's own when null.
  explicit Program(const std::wstring& folder, bool suspended = false,
                   const wchar_t* startIn = nullptr) {
    std::wstring command = L"\"" + PathIn(folder, L"ravelin.exe") + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                              suspended ? CREATE_SUSPENDED : 0, nullptr, startIn, &si, &info_);
  }
  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, ravelin::e2e::ScaledMs(10000));
    }
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return started_; }
  void Resume() { ResumeThread(info_.hThread); }
  // The first visible top-level window of the class, or null at the deadline
  // or when the program has ended.
  HWND WaitForWindow(const wchar_t* className) {
    const DWORD deadline = GetTickCount() + ravelin::e2e::ScaledMs(kStartDeadlineMs);
    while (GetTickCount() < deadline) {
      Found found{info_.dwProcessId, className, nullptr};
      EnumWindows(FindOwnedWindow, reinterpret_cast<LPARAM>(&found));
      if (found.hwnd) return found.hwnd;
      if (WaitForSingleObject(info_.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  // The first visible top-level window of the class now, or null.
  HWND Shown(const wchar_t* className) const {
    Found found{info_.dwProcessId, className, nullptr};
    EnumWindows(FindOwnedWindow, reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
  }
  // Waits up to ms for the program to end.
  bool Ended(DWORD ms) const { return WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0; }
  // The exit code, or STILL_ACTIVE at the deadline.
  DWORD WaitForExit() {
    WaitForSingleObject(info_.hProcess, ravelin::e2e::ScaledMs(kStartDeadlineMs));
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION info_{};
};

// The attributes that matter here: Wine sets the archive bit on every file it
// writes, and a file with no other attribute reads as FILE_ATTRIBUTE_NORMAL.
DWORD AttributesOf(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return attributes;
  attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL);
  return attributes;
}

HWND ControlOf(HWND window, std::wstring_view name) {
  return GetDlgItem(window, ControlIdOf(name));
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[4096] = {};
  SendMessageW(hwnd, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
  return text;
}

// Shows the main window, checks what start-up set, and closes it: exit code 0.
void RunAndClose(const std::wstring& folder, const wchar_t* startIn = nullptr) {
  Program program(folder, false, startIn);
  ASSERT_TRUE(program.Started());
  HWND window = program.WaitForWindow(kMainWindowClass);
  ASSERT_NE(window, nullptr) << "no main window";
  EXPECT_EQ(TextOf(window), kWindowTitle);
  EXPECT_FALSE(IsWindowEnabled(ControlOf(window, L"编辑框_关于本修改器")));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

// Expects a message box with the text, answers it, and expects exit code -1.
void ExpectBox(const std::wstring& folder, const std::wstring& text) {
  Program program(folder);
  ASSERT_TRUE(program.Started());
  HWND box = program.WaitForWindow(L"#32770");
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), text);
  SendMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(program.WaitForExit(), static_cast<DWORD>(-1));
}

void ExpectSkinLibraryError(const std::wstring& folder) {
  ExpectBox(folder, SkinLibraryMissingText());
}

// The temporary files of a start, SkinH_EL.dll.<number>.tmp, in folder.
int TemporariesIn(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(PathIn(folder, L"SkinH_EL.dll.*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do ++count;
  while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(StartupTest, FirstStartWritesTheLibraryHiddenAndLaterStartsLeaveItAlone) {
  const std::wstring folder = MakeProgramFolder(L"fresh");
  const std::wstring library = folder + L"\\SkinH_EL.dll";
  // What a start cut off while writing left behind is removed: a hidden
  // file of a temporary's name holding the start of the library. A file of
  // such a name with anything else, or not hidden, or of another name, may
  // be somebody's and stays.
  const std::wstring stray = library + L".4321.tmp";
  ASSERT_TRUE(WriteAll(stray, {'M', 'Z'}));
  const std::wstring empty = library + L".4322.tmp";
  ASSERT_TRUE(WriteAll(empty, {}));
  for (const std::wstring& path : {stray, empty})
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const std::vector<std::pair<std::wstring, std::vector<char>>> kept = {
      {library + L".4323.tmp", {'M', 'Y'}},
      {library + L".notes.tmp", {'M', 'Z'}},
      {library + L"..tmp", {'M', 'Z'}},
  };
  for (const auto& [path, bytes] : kept) {
    ASSERT_TRUE(WriteAll(path, bytes));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  }
  const std::wstring shown = library + L".4324.tmp";  // not hidden: not a start's
  ASSERT_TRUE(WriteAll(shown, {'M', 'Z'}));
  RunAndClose(folder);
  EXPECT_EQ(GetFileAttributesW(stray.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(empty.c_str()), INVALID_FILE_ATTRIBUTES);
  for (const auto& [path, bytes] : kept) {
    EXPECT_EQ(ReadAll(path), bytes);
    DeleteFileW(path.c_str());
  }
  EXPECT_EQ(ReadAll(shown), (std::vector<char>{'M', 'Z'}));
  DeleteFileW(shown.c_str());
  const std::vector<char> embedded = ReadAll(FromBuild(SKIN_LIBRARY));
  ASSERT_FALSE(embedded.empty());
  EXPECT_EQ(ReadAll(library), embedded);
  EXPECT_EQ(AttributesOf(library), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  std::printf("library written: %zu bytes\n", embedded.size());

  // A later start finds its own bytes there and leaves the file alone: a
  // rewrite would hide it again.
  SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_NORMAL);
  RunAndClose(folder);
  EXPECT_EQ(ReadAll(library), embedded);
  EXPECT_EQ(AttributesOf(library), 0u);
}

// A library of Ravelin's own (it carries the mark) with other bytes: an
// older version's, or a damaged one, or one made read-only by a copy from a
// disc; or a copy of it cut short. It is replaced, never loaded, and the
// start is skinned.
TEST(StartupTest, AnOlderOrDamagedLibraryOfOurOwnIsReplaced) {
  const std::vector<char> embedded = ReadAll(FromBuild(SKIN_LIBRARY));
  ASSERT_GT(embedded.size(), 0x100u);
  // One byte of the DOS stub's text: the file still loads, and is the same size.
  std::vector<char> oneByteOff = embedded;
  oneByteOff[0x60] ^= 0x20;
  std::vector<char> longer = embedded;
  longer.insert(longer.end(), {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'});
  // Leaves a mark when loaded.
  const std::vector<char> older = ReadAll(FromBuild(PLANTED_OWN_LIBRARY));
  ASSERT_FALSE(older.empty());
  const struct {
    const wchar_t* name;
    std::vector<char> bytes;
    DWORD attributes;
  } cases[] = {
      {L"older", older, FILE_ATTRIBUTE_NORMAL},
      {L"one-byte-off", oneByteOff, FILE_ATTRIBUTE_HIDDEN},
      {L"longer", longer, FILE_ATTRIBUTE_NORMAL},
      {L"shorter", std::vector<char>(embedded.begin(), embedded.end() - 1), FILE_ATTRIBUTE_NORMAL},
      // Copies cut short: without the mark, but the start of the image.
      {L"half", std::vector<char>(embedded.begin(), embedded.begin() + embedded.size() / 2),
       FILE_ATTRIBUTE_NORMAL},
      {L"4-KiB-short", std::vector<char>(embedded.begin(), embedded.end() - 4096),
       FILE_ATTRIBUTE_READONLY},
      {L"read-only", older, FILE_ATTRIBUTE_READONLY},
      {L"read-only-hidden-system", oneByteOff,
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring folder = MakeProgramFolder(c.name);
    const std::wstring library = folder + L"\\SkinH_EL.dll";
    DeleteFileW((library + L".loaded").c_str());
    ASSERT_TRUE(WriteAll(library, c.bytes));
    ASSERT_TRUE(SetFileAttributesW(library.c_str(), c.attributes));
    RunAndClose(folder);
    EXPECT_EQ(ReadAll(library), embedded);
    EXPECT_EQ(AttributesOf(library), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(Exists(library + L".loaded")) << "the older library ran";
    EXPECT_EQ(TemporariesIn(folder), 0);
  }
}

// Anything else of the name (another program's DLL, with or without the
// entry Ravelin calls; a file that is no DLL; a folder) is another
// program's: Ravelin says so and ends, and the file keeps its bytes and
// every attribute. The stranger that leaves a mark when loaded is
// planted_dll_test's.
TEST(StartupTest, AFileNotOursIsLeftAsItIs) {
  const struct {
    const wchar_t* name;
    std::vector<char> bytes;
    DWORD attributes;
  } cases[] = {
      {L"no-entry", ReadAll(FromBuild(NO_ENTRY_LIBRARY)), FILE_ATTRIBUTE_NORMAL},
      {L"with-entry", ReadAll(FromBuild(PLANTED_LIBRARY)),
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
      {L"not-a-dll", {'M', 'Z', 'o', 'l', 'd'}, FILE_ATTRIBUTE_SYSTEM},
      {L"empty", {}, FILE_ATTRIBUTE_NORMAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring folder = MakeProgramFolder(c.name);
    const std::wstring library = folder + L"\\SkinH_EL.dll";
    ASSERT_TRUE(WriteAll(library, c.bytes));
    ASSERT_TRUE(SetFileAttributesW(library.c_str(), c.attributes));
    const DWORD attributes = GetFileAttributesW(library.c_str());
    ExpectBox(folder, SkinLibraryNotOursText());
    EXPECT_EQ(ReadAll(library), c.bytes);
    EXPECT_EQ(GetFileAttributesW(library.c_str()), attributes);
    EXPECT_EQ(TemporariesIn(folder), 0);
    SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  const std::wstring folder = MakeProgramFolder(L"folder-of-the-name");
  const std::wstring library = folder + L"\\SkinH_EL.dll";
  ASSERT_TRUE(CreateDirectoryW(library.c_str(), nullptr));
  ExpectBox(folder, SkinLibraryNotOursText());
  EXPECT_EQ(GetFileAttributesW(library.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  RemoveDirectoryW(library.c_str());
}

// A symbolic link named SkinH_EL.dll is never followed to a load, even to a
// copy of Ravelin's own library, nor replaced. Windows shows it as a
// reparse point; Wine shows the file it leads to, whose path is elsewhere.
TEST(StartupTest, ALinkOfTheNameIsNeverFollowed) {
  const char* linked = std::getenv("RAVELIN_LINKED_DIR");
  if (!linked) GTEST_SKIP() << "RAVELIN_LINKED_DIR not set";
  const std::wstring root = FromBuild(linked);
  const std::wstring target = root + L"\\elsewhere\\SkinH_EL.dll";
  const std::vector<char> targetBytes = ReadAll(target);
  ASSERT_EQ(targetBytes, ReadAll(FromBuild(SKIN_LIBRARY)));
  for (const wchar_t* name : {L"to-file", L"to-folder"}) {
    SCOPED_TRACE(name);
    const std::wstring folder = root + L"\\" + name;
    ASSERT_TRUE(Exists(folder + L"\\SkinH_EL.dll"));
    ExpectBox(folder, SkinLibraryNotOursText());
    EXPECT_TRUE(Exists(folder + L"\\SkinH_EL.dll"));
    EXPECT_EQ(TemporariesIn(folder), 0);
  }
  EXPECT_EQ(ReadAll(target), targetBytes);
  EXPECT_EQ(AttributesOf(target), 0u);
}

// ravelin.exe at the root of a drive, started from a folder of that drive (as
// a shortcut's "Start in" or a command prompt does) and from another drive:
// "R:" alone would be the folder it was started from. It starts skinned,
// with its library at the root, and writes nothing where it was started.
TEST(StartupTest, AtTheRootOfADriveTheLibraryIsWrittenAtTheRoot) {
  if (!std::getenv("RAVELIN_DRIVE_ROOTS")) GTEST_SKIP() << "RAVELIN_DRIVE_ROOTS not set";
  const std::wstring root = L"R:\\";
  const std::wstring library = root + L"SkinH_EL.dll";
  ASSERT_TRUE(Exists(root + L"games")) << "drive R: is not set up";
  ASSERT_TRUE(CopyFileW(FromBuild(RAVELIN_EXE).c_str(), (root + L"ravelin.exe").c_str(), FALSE));
  const std::vector<char> embedded = ReadAll(FromBuild(SKIN_LIBRARY));
  ASSERT_FALSE(embedded.empty());
  for (const wchar_t* startIn : {L"R:\\games", L"S:\\"}) {
    SCOPED_TRACE(startIn);
    SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(library.c_str());
    RunAndClose(root, startIn);
    EXPECT_EQ(ReadAll(library), embedded);
    EXPECT_EQ(AttributesOf(library), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(Exists(PathIn(startIn, L"SkinH_EL.dll")));
    EXPECT_EQ(TemporariesIn(root), 0);
    EXPECT_EQ(TemporariesIn(startIn), 0);
  }
}

// Held open by another program that lets nobody delete it, a library of our
// own cannot be replaced; it is not loaded either, though it has the entry.
// Read-only, it keeps that attribute: it is cleared only for the rename.
TEST(StartupTest, AFileThatCannotBeReplacedIsNeverLoaded) {
  const std::wstring folder = MakeProgramFolder(L"held");
  const std::wstring library = folder + L"\\SkinH_EL.dll";
  const std::wstring mark = library + L".loaded";
  DeleteFileW(mark.c_str());
  ASSERT_TRUE(CopyFileW(FromBuild(PLANTED_OWN_LIBRARY).c_str(), library.c_str(), FALSE));
  const std::vector<char> planted = ReadAll(library);
  ASSERT_TRUE(SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE held = CreateFileW(library.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ExpectSkinLibraryError(folder);
  CloseHandle(held);
  EXPECT_FALSE(Exists(mark)) << "the planted file ran";
  EXPECT_EQ(ReadAll(library), planted);
  EXPECT_EQ(AttributesOf(library), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(TemporariesIn(folder), 0);
  SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Two starts in one folder at the same moment, again and again, into an
// empty folder and over an older library of ours: each starts skinned with
// Ravelin's library or, while the other holds the file, ends with the
// error; neither loads anything else, and no temporary file is left.
TEST(StartupTest, TwoStartsAtOnceNeverUndoEachOther) {
  constexpr int kRounds = 20;
  const std::vector<char> embedded = ReadAll(FromBuild(SKIN_LIBRARY));
  const std::vector<char> older = ReadAll(FromBuild(PLANTED_OWN_LIBRARY));
  ASSERT_FALSE(embedded.empty() || older.empty());
  int skinned = 0;
  int refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::wstring folder = MakeProgramFolder((L"twice-" + std::to_wstring(round)).c_str());
    const std::wstring library = folder + L"\\SkinH_EL.dll";
    DeleteFileW((library + L".loaded").c_str());
    if (round % 2) {
      ASSERT_TRUE(WriteAll(library, older));
    }
    Program first(folder, /*suspended=*/true);
    Program second(folder, /*suspended=*/true);
    ASSERT_TRUE(first.Started() && second.Started());
    first.Resume();
    second.Resume();
    for (Program* program : {&first, &second}) {
      // The main window or the box, whichever the start shows.
      HWND shown = nullptr;
      const DWORD deadline = GetTickCount() + ravelin::e2e::ScaledMs(kStartDeadlineMs);
      while (GetTickCount() < deadline) {
        shown = program->Shown(kMainWindowClass);
        if (!shown) shown = program->Shown(L"#32770");
        if (shown || program->Ended(50)) break;
      }
      ASSERT_NE(shown, nullptr) << "neither window nor box";
      wchar_t className[64] = {};
      GetClassNameW(shown, className, 64);
      if (std::wstring(className) == L"#32770") {
        // In a folder without a library nothing is held that could stop a
        // start: only a temporary file lost to the other's clean-up would.
        EXPECT_TRUE(round % 2) << "a start in an empty folder ended with the error";
        EXPECT_EQ(TextOf(GetDlgItem(shown, 0xFFFF)), SkinLibraryMissingText());
        SendMessageW(shown, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(program->WaitForExit(), static_cast<DWORD>(-1));
        ++refused;
      } else {
        EXPECT_EQ(TextOf(shown), kWindowTitle);
        PostMessageW(shown, WM_CLOSE, 0, 0);
        EXPECT_EQ(program->WaitForExit(), 0u);
        ++skinned;
      }
    }
    EXPECT_FALSE(Exists(library + L".loaded")) << "the older library ran";
    EXPECT_EQ(ReadAll(library), embedded);
    EXPECT_EQ(TemporariesIn(folder), 0);
  }
  std::printf("two starts at once, %d rounds: %d starts skinned, %d ended with the error\n",
              kRounds, skinned, refused);
}

// A file that already has a start's temporary name is not one it wrote: it
// keeps its bytes and attributes, and the start writes under another name.
TEST(StartupTest, AFileOfTheTemporarysNameIsNeverWrittenOver) {
  const std::wstring folder = MakeProgramFolder(L"temporary-name-taken");
  const std::wstring library = folder + L"\\SkinH_EL.dll";
  const std::wstring taken = library + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const std::vector<char> theirs = {'M', 'Y'};
  ASSERT_TRUE(WriteAll(taken, theirs));
  const std::vector<char> embedded = ReadAll(FromBuild(SKIN_LIBRARY));
  ASSERT_FALSE(embedded.empty());
  const SkinLibraryFile file = EnsureSkinLibraryFile(
      folder, {reinterpret_cast<const uint8_t*>(embedded.data()), embedded.size()});
  EXPECT_EQ(file.state, SkinFile::kReady);
  EXPECT_EQ(ReadAll(library), embedded);
  EXPECT_EQ(ReadAll(taken), theirs);
  EXPECT_EQ(AttributesOf(taken), 0u);
  EXPECT_EQ(TemporariesIn(folder), 1);
}

// What is loaded is the file checked: when the library's path leads to
// another file by the time of the load, nothing is loaded. Here the folder
// is renamed and a new one made in its place, holding a stranger's DLL;
// Wine lets a folder be renamed while a file in it is held, Windows does
// not (there a link higher up the path is what could change).
TEST(StartupTest, AFileSwappedInAfterTheCheckIsNeverLoaded) {
  const std::wstring folder = MakeProgramFolder(L"swapped");
  const std::wstring moved = folder + L"-moved";
  const std::vector<char> embedded = ReadAll(FromBuild(SKIN_LIBRARY));
  ASSERT_FALSE(embedded.empty());
  Win32SkinLibrary skin(
      folder, {reinterpret_cast<const uint8_t*>(embedded.data()), embedded.size()}, nullptr);
  ASSERT_EQ(skin.EnsureFile(), SkinFile::kReady);
  if (!MoveFileW(folder.c_str(), moved.c_str())) {
    GTEST_SKIP() << "a folder holding a held file cannot be renamed here";
  }
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring library = folder + L"\\SkinH_EL.dll";
  ASSERT_TRUE(CopyFileW(FromBuild(PLANTED_LIBRARY).c_str(), library.c_str(), FALSE));
  EXPECT_FALSE(skin.Attach(kStartupSkin));
  EXPECT_FALSE(Exists(library + L".loaded")) << "the file swapped in ran";
}

// A program that carries no library image never writes an empty DLL that
// later starts would trust.
TEST(StartupTest, AnEmptyImageIsNeverWritten) {
  const std::wstring folder = MakeProgramFolder(L"empty-image");
  const std::wstring library = folder + L"\\SkinH_EL.dll";
  EXPECT_EQ(EnsureSkinLibraryFile(folder, {}).state, SkinFile::kNotWritten);
  EXPECT_EQ(GetFileAttributesW(library.c_str()), INVALID_FILE_ATTRIBUTES);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((library + L"*").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// A virus scanner may hold a file for a moment, and a held file cannot be
// renamed over. Here an older library of ours is held when start-up begins and let go soon
// after: the rename is tried again, and the library is in place.
TEST(StartupTest, AReplaceHeldUpForAMomentIsTriedAgain) {
  const std::wstring folder = MakeProgramFolder(L"held-briefly");
  const std::wstring library = folder + L"\\SkinH_EL.dll";
  ASSERT_TRUE(CopyFileW(FromBuild(PLANTED_OWN_LIBRARY).c_str(), library.c_str(), FALSE));
  const std::vector<char> embedded = ReadAll(FromBuild(SKIN_LIBRARY));
  ASSERT_FALSE(embedded.empty());
  HANDLE held = CreateFileW(library.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Thread scanner([held] {
    Sleep(200);
    CloseHandle(held);
  });
  const SkinLibraryFile file = EnsureSkinLibraryFile(
      folder, {reinterpret_cast<const uint8_t*>(embedded.data()), embedded.size()});
  scanner.join();
  EXPECT_EQ(file.state, SkinFile::kReady);
  EXPECT_TRUE(file.file.Valid());
  EXPECT_EQ(ReadAll(library), embedded);
}

TEST(StartupTest, AFolderThatCannotBeWrittenEndsWithTheErrorText) {
  // Prepared outside Wine (read-only and immutable), since root ignores modes.
  const char* locked = std::getenv("RAVELIN_LOCKED_DIR");
  if (!locked) GTEST_SKIP() << "RAVELIN_LOCKED_DIR not set";
  const std::wstring folder = FromBuild(locked);
  const std::wstring probe = folder + L"\\probe.tmp";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    DeleteFileW(probe.c_str());
    GTEST_SKIP() << "the locked folder is writable here";
  }
  ExpectSkinLibraryError(folder);
  EXPECT_EQ(GetFileAttributesW((folder + L"\\SkinH_EL.dll").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(StartupTest, ControlsRespondToTheUser) {
  const std::wstring folder = MakeProgramFolder(L"controls");
  Program program(folder);
  ASSERT_TRUE(program.Started());
  HWND window = program.WaitForWindow(kMainWindowClass);
  ASSERT_NE(window, nullptr);

  // Typing into a multiplier box: a letter is dropped, and the box holds
  // what may be written (0..255, 0 as empty) on every change.
  const struct {
    const wchar_t* typed;
    const wchar_t* shown;
    const wchar_t* afterLeave;
  } cases[] = {{L"300", L"255", L"255"}, {L"0", L"", L""}, {L"4x2", L"42", L"42"}};
  HWND box = ControlOf(window, L"编辑框_经验倍数1");
  for (const auto& c : cases) {
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    for (const wchar_t* key = c.typed; *key; ++key) SendMessageW(box, WM_CHAR, *key, 1);
    EXPECT_EQ(TextOf(box), c.shown);
    SendMessageW(box, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(TextOf(box), c.afterLeave);
  }

  // Page 1 comes to the front from the keyboard. Without a game its radio
  // buttons are disabled, so no user can click them (their group behaviour is
  // the form view test's); BM_CLICK would reach them anyway, and Wine's auto
  // radio logic loops forever over a group with no enabled button.
  HWND tab = ControlOf(window, L"选择夹1");
  SendMessageW(tab, WM_KEYDOWN, VK_RIGHT, 0);
  ASSERT_TRUE(IsWindowVisible(ControlOf(window, L"单选框_很好")));
  // The game monitor's first cycle disables them.
  const DWORD monitorDeadline = GetTickCount() + ravelin::e2e::ScaledMs(kStartDeadlineMs);
  while (IsWindowEnabled(ControlOf(window, L"单选框_很好")) && GetTickCount() < monitorDeadline) {
    Sleep(20);
  }
  for (const wchar_t* name : {L"单选框_低", L"单选框_高", L"单选框_一般", L"单选框_很好"}) {
    EXPECT_FALSE(IsWindowEnabled(ControlOf(window, name))) << name;
  }

  // Enter and Esc do nothing: the window stays. The digit posted after the
  // keys shows when the program's queue has handled them.
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(box, WM_CHAR, L'5', 1);
  const DWORD deadline = GetTickCount() + ravelin::e2e::ScaledMs(kStartDeadlineMs);
  while (TextOf(box) != L"5" && GetTickCount() < deadline) Sleep(20);
  EXPECT_EQ(TextOf(box), L"5");
  EXPECT_TRUE(IsWindowVisible(window));

  // Positions and sizes against the table.
  for (const wchar_t* name : {L"编辑框_经验倍数1", L"列表框1", L"标签8", L"编辑框_等级"}) {
    RECT rect;
    GetWindowRect(ControlOf(window, name), &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    const ControlRect expected = ClientRect(*FindControl(name));
    EXPECT_EQ(rect.left, expected.x);
    EXPECT_EQ(rect.top, expected.y);
    EXPECT_EQ(rect.right - rect.left, expected.w);
    EXPECT_EQ(rect.bottom - rect.top, expected.h);
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

// Registers the guide viewer (program, by default by its full path) as the
// "open" command of .html files, writing what it is given to record; undone
// when the object goes, .html's default value put back exactly as it was.
// In the classes root itself: Wine's takes no keys from
// HKCU\Software\Classes.
class HtmlViewerRegistered {
 public:
  explicit HtmlViewerRegistered(const std::wstring& record,
                                const std::wstring& program = FromBuild(GUIDE_VIEWER)) {
    HKEY key;
    keyExisted_ =
        RegOpenKeyExW(HKEY_CLASSES_ROOT, kExtensionKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
    if (keyExisted_) {
      DWORD size = 0;
      if (RegQueryValueExW(key, nullptr, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
        previous_.resize(size);
        hadPrevious_ = RegQueryValueExW(key, nullptr, nullptr, &type_, previous_.data(), &size) ==
                       ERROR_SUCCESS;
        previous_.resize(size);
      }
      RegCloseKey(key);
    }
    const std::wstring command = L"\"" + program + L"\" \"" + record + L"\" \"%1\"";
    registered_ = Set(kExtensionKey, kClass) && Set(kCommandKey, command.c_str());
  }
  ~HtmlViewerRegistered() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kClass);
    if (hadPrevious_) {
      RegSetKeyValueW(HKEY_CLASSES_ROOT, kExtensionKey, nullptr, type_, previous_.data(),
                      static_cast<DWORD>(previous_.size()));
    } else if (keyExisted_) {
      RegDeleteKeyValueW(HKEY_CLASSES_ROOT, kExtensionKey, nullptr);
    } else {
      RegDeleteKeyW(HKEY_CLASSES_ROOT, kExtensionKey);
    }
  }
  HtmlViewerRegistered(const HtmlViewerRegistered&) = delete;
  HtmlViewerRegistered& operator=(const HtmlViewerRegistered&) = delete;
  bool Registered() const { return registered_; }

 private:
  static constexpr const wchar_t* kExtensionKey = L".html";
  static constexpr const wchar_t* kClass = L"RavelinTestGuideViewer";
  static constexpr const wchar_t* kCommandKey = L"RavelinTestGuideViewer\\shell\\open\\command";
  static bool Set(const wchar_t* key, const wchar_t* value) {
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, value,
                           static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }
  bool keyExisted_ = false;
  bool hadPrevious_ = false;
  DWORD type_ = REG_NONE;
  std::vector<BYTE> previous_;
  bool registered_ = false;
};

// A click on the contact line, as the mouse gives it; posted, since the
// program may answer with a box.
void ClickContactLine(HWND window) {
  HWND link = ControlOf(window, L"超级链接框1");
  PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
  PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
}

TEST(StartupTest, TheContactLineOpensTheGuidesSectionOrSaysWhereTheGuideIs) {
  const std::wstring folder = MakeProgramFolder(L"contact");
  const std::wstring guide = folder + L"\\players-guide.zh-CN.html";
  const std::wstring record = folder + L"\\opened.txt";
  DeleteFileW(guide.c_str());
  RemoveDirectoryW(guide.c_str());
  DeleteFileW(record.c_str());
  HtmlViewerRegistered viewer(record);
  ASSERT_TRUE(viewer.Registered());

  Program program(folder);
  ASSERT_TRUE(program.Started());
  HWND window = program.WaitForWindow(kMainWindowClass);
  ASSERT_NE(window, nullptr);
  // No guide, or a folder of its name: the box says where the guide is.
  for (const bool folderOfItsName : {false, true}) {
    SCOPED_TRACE(folderOfItsName);
    if (folderOfItsName) {
      ASSERT_TRUE(CreateDirectoryW(guide.c_str(), nullptr));
    }
    ClickContactLine(window);
    HWND box = program.WaitForWindow(L"#32770");
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(TextOf(box), kInfoCaption);
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), kGuideNotFoundText);
    SendMessageW(box, WM_COMMAND, IDOK, 0);
  }
  RemoveDirectoryW(guide.c_str());

  // The guide beside the program: its viewer gets its address, at the section.
  ASSERT_TRUE(WriteAll(guide, {'<', 'p', '>'}));
  ClickContactLine(window);
  const DWORD deadline = GetTickCount() + ravelin::e2e::ScaledMs(kStartDeadlineMs);
  std::vector<char> opened;
  while ((opened = ReadAll(record)).empty() && GetTickCount() < deadline) Sleep(50);
  const std::wstring url(reinterpret_cast<const wchar_t*>(opened.data()),
                         opened.size() / sizeof(wchar_t));
  EXPECT_EQ(url, FileUrl(guide, kReportSection));
  EXPECT_TRUE(url.ends_with(L"players-guide.zh-CN.html#%E6%8A%A5%E5%91%8A%E9%97%AE%E9%A2%98"));

  // A viewer registered without its folder is run by no route, though a
  // program of its name lies beside Ravelin: the box says where the guide is.
  {
    const std::wstring beside = folder + L"\\guide_viewer.exe";
    ASSERT_TRUE(CopyFileW(FromBuild(GUIDE_VIEWER).c_str(), beside.c_str(), FALSE));
    DeleteFileW(record.c_str());
    HtmlViewerRegistered bare(record, L"guide_viewer.exe");
    ASSERT_TRUE(bare.Registered());
    ClickContactLine(window);
    HWND box = program.WaitForWindow(L"#32770");
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), kGuideNotFoundText);
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(Exists(record)) << "the viewer beside Ravelin ran";
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
}  // namespace ravelin
