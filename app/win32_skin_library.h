// The skin library file next to the program and its one entry, loaded by
// full path from the program directory, and only when the file there holds
// the library the program carries.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"

namespace ravelin {

// The directory of the running program, without a trailing backslash but
// at a root (ProgramDirectoryOf).
std::wstring ProgramDirectory();

// The library image carried in the program (an RCDATA resource of the
// executable); empty when the program carries none.
std::span<const uint8_t> EmbeddedSkinLibrary();

// An open file, closed when this goes. The skin library file is opened
// sharing reads only: while it is held, nobody else can write, rename or
// delete it, nor rename a folder above it.
class HeldFile {
 public:
  HeldFile() = default;
  explicit HeldFile(HANDLE handle) : handle_(handle) {}
  ~HeldFile() { Close(); }
  HeldFile(HeldFile&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  HeldFile& operator=(HeldFile&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  // False when there was nothing to close or closing failed (for a file
  // just written, its last data may not have reached the disk).
  bool Close() {
    const bool closed = Valid() && CloseHandle(handle_);
    handle_ = nullptr;
    return closed;
  }

 private:
  HANDLE handle_ = nullptr;
};

// What EnsureSkinLibraryFile found, and the file to load while it is held.
struct SkinLibraryFile {
  SkinFile state = SkinFile::kNotWritten;
  HeldFile file;          // held while state is kReady
  std::wstring loadPath;  // the held file's own path, links resolved
};

// Makes directory\SkinH_EL.dll hold exactly image and returns it held: the
// file loaded while it is held is the one checked here. A file of that name
// is replaced only when it is Ravelin's own library with other bytes (it
// carries the library's mark, or it is a copy of the image cut short): the
// image is written to a temporary file in the same directory
// (SkinH_EL.dll.<process id>.tmp) while the old file is still held, the old
// file is deleted (only when the name still leads to it), and the
// temporary, held from its write to its rename, is renamed into the free
// name, never over a file: one that another program puts there in between
// stays. So an interrupted write never leaves a damaged library and no
// other start removes it; the file ends up hidden and nothing else. Any
// other file, a link (IsLinkReparseTag) or a folder of that name is
// kNotOurs and left exactly as it is; a reparse point that is not a link (a
// synced, compressed or deduplicated file) is read and judged as a plain
// file. Temporary files an interrupted start left (a temporary's name,
// holding the start of the image) are removed first; any other file is
// left. kNotWritten when the file cannot be made to hold the image; an
// empty image is never written.
SkinLibraryFile EnsureSkinLibraryFile(const std::wstring& directory,
                                      std::span<const uint8_t> image);

using SkinData = std::function<std::span<const uint8_t>(int skinNumber)>;

class Win32SkinLibrary final : public SkinLibrary {
 public:
  Win32SkinLibrary(std::wstring directory, std::span<const uint8_t> image, SkinData skins)
      : directory_(std::move(directory)), image_(image), skins_(std::move(skins)) {}

  SkinFile EnsureFile() override;
  // Loads only the file EnsureFile checked, while it still holds it. The
  // library stays loaded until the process ends: the skin lives in it.
  bool Attach(int skinNumber) override;

 private:
  std::wstring directory_;
  std::span<const uint8_t> image_;
  SkinData skins_;
  SkinLibraryFile file_;  // held from EnsureFile until the library is loaded
  HMODULE module_ = nullptr;
  std::vector<unsigned char> skinBuffer_;  // the library may keep reading it
};

}  // namespace ravelin
