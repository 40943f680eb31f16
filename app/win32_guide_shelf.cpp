#include "app/win32_guide_shelf.h"

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlwapi.h>

#include <iterator>

#include "app/startup.h"

namespace ravelin {
namespace {

// The command the system runs to open files of this extension ("open"
// verb), expanded; empty when there is none or it is not a command line
// (a viewer started through COM or a store app).
std::wstring AssociatedCommand(const std::wstring& extension) {
  wchar_t command[2048];
  DWORD size = static_cast<DWORD>(std::size(command));
  if (AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_COMMAND, extension.c_str(), L"open", command,
                        &size) != S_OK) {
    return {};
  }
  wchar_t expanded[4096];
  const DWORD length = ExpandEnvironmentStringsW(command, expanded, std::size(expanded));
  if (length == 0 || length > std::size(expanded)) return {};
  return expanded;
}

}  // namespace

bool Win32GuideShelf::HasFile(std::wstring_view name) const {
  const std::wstring path = PathIn(directory_, name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool Win32GuideShelf::Show(std::wstring_view name, std::wstring_view section) {
  const std::wstring file(name);
  const std::wstring path = PathIn(directory_, file);
  // The viewer runs in the system folder, never in Ravelin's (often a
  // download folder), where it might look for what it loads.
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  // ShellExecute turns a file: URL back into a path and drops its #section,
  // so the viewer registered for the guide's type is started with the URL.
  const size_t dot = file.rfind(L'.');
  const std::wstring extension = dot == file.npos ? std::wstring() : file.substr(dot);
  const std::wstring associated = AssociatedCommand(extension);
  // A program named without its folder is run by no route: ShellExecute
  // would look for it beside Ravelin too.
  if (!associated.empty() && !NamesItsProgramInFull(associated)) return false;
  std::wstring command = ViewerCommandLine(associated, path, section);
  if (!command.empty()) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, system,
                       &startup, &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      return true;
    }
  }
  // A viewer that takes no command line: the guide opens at its top.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, system, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace ravelin
