// The skin library file next to the program and its one entry, loaded by
// full path from the program directory.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/startup.h"

namespace ravelin {

// The directory of the running program, without a trailing backslash.
std::wstring ProgramDirectory();

// The library image carried in the program (an RCDATA resource of the
// executable); empty when the program carries none.
std::span<const uint8_t> EmbeddedSkinLibrary();

// Leaves an existing directory\SkinH_EL.dll alone, whatever its content.
// Otherwise writes the image to a temporary file in the same directory
// (SkinH_EL.dll.<process id>.tmp) and renames it into place, so an
// interrupted write never leaves a damaged library that later starts would
// trust; the file ends up hidden and nothing else. An empty image is never
// written. Temporary files an interrupted start left are removed first.
// True when the file is there afterwards.
bool EnsureSkinLibraryFile(const std::wstring& directory, std::span<const uint8_t> image);

using SkinData = std::function<std::span<const uint8_t>(int skinNumber)>;

class Win32SkinLibrary final : public SkinLibrary {
 public:
  Win32SkinLibrary(std::wstring directory, std::span<const uint8_t> image, SkinData skins)
      : directory_(std::move(directory)), image_(image), skins_(std::move(skins)) {}

  void EnsureFile() override;
  // The library stays loaded until the process ends: the skin lives in it.
  bool Attach(int skinNumber) override;

 private:
  std::wstring directory_;
  std::span<const uint8_t> image_;
  SkinData skins_;
  HMODULE module_ = nullptr;
  std::vector<unsigned char> skinBuffer_;  // the library may keep reading it
};

}  // namespace ravelin
