// The main window's created handler, in its fixed order, over a seam for the
// skin library so the sequence is the same in the program and in tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/version.h"
#include "skin/skin_catalog.h"
#include "ui/form.h"

namespace ravelin {

// "Ravelin v1.2（支持多版本）" for every version 1.2.x.x.
inline constexpr std::wstring_view kWindowTitle =
    L"Ravelin v" RAVELIN_VERSION_SHORT L"（支持多版本）";
inline constexpr std::wstring_view kSkinLibraryFile = L"SkinH_EL.dll";
inline constexpr std::string_view kSkinEntryName = "SkinH_AttachRes";

// What start-up found under the library's name next to the program.
enum class SkinFile {
  kReady,       // the library the program carries, held until loaded
  kNotWritten,  // it could not be written or replaced
  kNotOurs,     // another program's file, a link or a folder: left as it is
};

// The skin library as start-up sees it.
class SkinLibrary {
 public:
  virtual ~SkinLibrary() = default;
  // Makes the library file next to the program hold the library the program
  // carries, writing it when it is missing or replacing a library of
  // Ravelin's own that holds other bytes. Anything else of that name is
  // left alone. A write that fails is not reported here: it shows as a
  // missing entry on the next call.
  virtual SkinFile EnsureFile() = 0;
  // Applies a built-in skin through the library's entry. False only when the
  // library or its entry cannot be found; a skin the entry refuses still
  // counts as found (the window stays unskinned).
  virtual bool Attach(int skinNumber) = 0;
};

enum class StartupResult { kRunning, kSkinLibraryMissing, kSkinLibraryNotOurs };

// Ensure the library file, apply skin 24, set the title, lock the about box,
// then startGameLink (RunFlag to 1, then the monitor). Stops before the skin
// when the file of the library's name is not ours, and right after it when
// the library cannot be found; the caller reports either and ends.
StartupResult RunCreatedHandler(Form& form, SkinLibrary& skin,
                                const std::function<void()>& startGameLink);

// The folder of the program at exePath (a path as GetModuleFileNameW gives
// it): the path up to its last backslash, without that backslash unless the
// folder is a root (D:\, \\server\share\, \\?\D:\, \\?\UNC\server\share\),
// where "D:" alone would mean the current folder on D:. "." when the path
// has no folder.
std::wstring ProgramDirectoryOf(std::wstring_view exePath);

// name in folder, with one backslash between them.
std::wstring PathIn(std::wstring_view folder, std::wstring_view name);

// The text of the message box shown when the library or its entry is missing.
std::wstring SkinLibraryMissingText();

// The text of the message box shown when the file of the library's name
// belongs to another program.
std::wstring SkinLibraryNotOursText();

}  // namespace ravelin
