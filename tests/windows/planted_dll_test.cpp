// DLLs planted beside ravelin.exe under the names of the system DLLs it and
// its skin library use that are no KnownDLLs (winmm, comctl32, msimg32):
// none of them is loaded, and Ravelin works. Wine prefers its built-in DLLs
// to a file beside the program; "native, then built-in" for those names
// gives the order Windows uses, in which the program's folder comes first.
// The skin library, too, is only ever Ravelin's own: another program's file
// of that name is left alone.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "gamelink/monitor.h"
#include "tests/windows/driver.h"

namespace ravelin::e2e {
namespace {

constexpr const wchar_t* kPlantedNames[] = {L"winmm.dll", L"comctl32.dll", L"msimg32.dll"};

// Wine's load order "native, then built-in" for the planted names, for the
// programs named exe only, while the object lives. A WINEDLLOVERRIDES set
// here would not do: Wine 8 gives a program it starts from a Windows
// program the load order it was itself started with, whatever the
// environment says. Windows ignores the key.
class NativeFirstFor {
 public:
  explicit NativeFirstFor(const std::wstring& exe)
      : app_(L"Software\\Wine\\AppDefaults\\" + exe), overrides_(app_ + L"\\DllOverrides") {
    static constexpr wchar_t kOrder[] = L"native,builtin";
    for (const wchar_t* name : kPlantedNames) {
      set_ = RegSetKeyValueW(HKEY_CURRENT_USER, overrides_.c_str(), ModuleName(name).c_str(),
                             REG_SZ, kOrder, sizeof kOrder) == ERROR_SUCCESS &&
             set_;
    }
  }
  ~NativeFirstFor() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, overrides_.c_str(), 0, KEY_SET_VALUE, &key) == 0) {
      for (const wchar_t* name : kPlantedNames) RegDeleteValueW(key, ModuleName(name).c_str());
      RegCloseKey(key);
    }
    // Only keys left empty go: nothing another program set is lost.
    RegDeleteKeyW(HKEY_CURRENT_USER, overrides_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, app_.c_str());
  }
  NativeFirstFor(const NativeFirstFor&) = delete;
  NativeFirstFor& operator=(const NativeFirstFor&) = delete;
  bool Set() const { return set_; }

 private:
  static std::wstring ModuleName(const std::wstring& file) {
    return file.substr(0, file.size() - 4);
  }

  const std::wstring app_, overrides_;
  bool set_ = true;
};

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring MarkOf(const ScratchFolder& folder, const wchar_t* name) {
  return folder.Path() + name + L".loaded";
}

TEST(PlantedDllTest, SystemDllsComeFromTheSystemFolderOnly) {
  ScratchFolder folder;
  StandinGame game;
  ASSERT_TRUE(game.Start(L"--paused --hp=77 --hp-max=120", folder));

  for (const wchar_t* name : kPlantedNames) {
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"planted_dll.dll").c_str(),
                          (folder.Path() + name).c_str(), TRUE));
  }
  const NativeFirstFor probeOrder(L"planted_dll_probe.exe");
  const NativeFirstFor trainerOrder(L"ravelin.exe");
  ASSERT_TRUE(probeOrder.Set() && trainerOrder.Set());

  // The control: a program that imports the three the ordinary way takes
  // the planted files.
  {
    const std::wstring probe = folder.Copy(ProgramFolder() + L"planted_dll_probe.exe");
    ASSERT_FALSE(probe.empty());
    Process process;
    ASSERT_TRUE(process.Start(probe, L"", folder.Path()));
    ASSERT_TRUE(WaitUntil([&] { return !process.Running(); }, kStartDeadline));
    for (const wchar_t* name : kPlantedNames) {
      EXPECT_TRUE(Exists(MarkOf(folder, name))) << "the probe did not load the planted " << name;
      DeleteFileW(MarkOf(folder, name).c_str());
    }
  }

  Trainer trainer;
  ASSERT_TRUE(trainer.Start(folder));
  // It works: finds the game, shows its values, turns its pages (a common
  // control), and its skin library was written and loaded.
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签8") == kLoadedText; }));
  EXPECT_TRUE(WaitUntil([&] { return trainer.Text(L"标签_HP") == L"77/120"; }));
  EXPECT_TRUE(trainer.ShowPage(2));
  EXPECT_EQ(trainer.Page(), 2);
  EXPECT_TRUE(Exists(folder.Path() + L"SkinH_EL.dll"));
  EXPECT_TRUE(trainer.Stop());
  for (const wchar_t* name : kPlantedNames) {
    EXPECT_FALSE(Exists(MarkOf(folder, name))) << "Ravelin loaded the planted " << name;
  }
}

std::vector<char> BytesOf(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::wstring LongPath(const std::wstring& path) {
  wchar_t full[MAX_PATH] = L"";
  const DWORD length = GetLongPathNameW(path.c_str(), full, MAX_PATH);
  return length > 0 && length < MAX_PATH ? full : path;
}

// Whether the process has the module at path loaded (a temp folder may be
// named in its short form on one side).
bool HasLoaded(DWORD pid, const std::wstring& path) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32W module{};
  module.dwSize = sizeof module;
  bool found = false;
  for (BOOL more = Module32FirstW(snapshot, &module); more && !found;
       more = Module32NextW(snapshot, &module)) {
    found = lstrcmpiW(LongPath(module.szExePath).c_str(), LongPath(path).c_str()) == 0;
  }
  CloseHandle(snapshot);
  return found;
}

DWORD AttributesOf(const std::wstring& path) {
  return GetFileAttributesW(path.c_str());
}

// A folder may hold another program's SkinH_EL.dll, one that even has the
// entry Ravelin calls (the game's folder, a launcher's). Ravelin never loads
// it, never changes it, and says so: the box, exit code -1, and the file's
// bytes and attributes as they were.
TEST(PlantedDllTest, AnotherProgramsSkinLibraryIsNeverLoadedNorChanged) {
  ScratchFolder folder;
  const std::wstring library = folder.Path() + L"SkinH_EL.dll";
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"planted_dll.dll").c_str(), library.c_str(), TRUE));
  ASSERT_TRUE(SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  const std::vector<char> bytes = BytesOf(library);
  const DWORD attributes = AttributesOf(library);

  const std::wstring exe = folder.Copy(TrainerPath());
  ASSERT_FALSE(exe.empty());
  Process trainer;
  ASSERT_TRUE(trainer.Start(exe, L"", folder.Path()));
  const HWND box = trainer.WaitForWindow(L"#32770");
  ASSERT_NE(box, nullptr) << "no message box";
  wchar_t text[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  EXPECT_EQ(std::wstring(text), SkinLibraryNotOursText());
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !trainer.Running(); }, kStartDeadline));
  EXPECT_EQ(trainer.ExitCode(), static_cast<DWORD>(-1));

  EXPECT_FALSE(Exists(MarkOf(folder, L"SkinH_EL.dll"))) << "Ravelin loaded the planted library";
  EXPECT_EQ(BytesOf(library), bytes);
  EXPECT_EQ(AttributesOf(library), attributes);
  SetFileAttributesW(library.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// An older library of Ravelin's own (it carries the mark) is replaced with
// the program's library before anything of that name is loaded.
TEST(PlantedDllTest, AnOlderSkinLibraryOfOursIsReplacedBeforeAnythingIsLoaded) {
  ScratchFolder folder;
  const std::wstring library = folder.Path() + L"SkinH_EL.dll";
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"planted_own_dll.dll").c_str(), library.c_str(), TRUE));

  Trainer trainer;
  ASSERT_TRUE(trainer.Start(folder));
  EXPECT_EQ(trainer.Title(), L"Ravelin v1.2（支持多版本）");
  EXPECT_TRUE(HasLoaded(trainer.process().Pid(), library));
  const std::vector<char> own = BytesOf(ProgramFolder() + L"..\\..\\app\\SkinH_EL.dll");
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(BytesOf(library), own);
  EXPECT_TRUE(GetFileAttributesW(library.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(trainer.Stop());
  EXPECT_FALSE(Exists(MarkOf(folder, L"SkinH_EL.dll"))) << "Ravelin loaded the older library";
}

}  // namespace
}  // namespace ravelin::e2e
