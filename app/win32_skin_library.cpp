#include "app/win32_skin_library.h"

#include <algorithm>

#include "skin/skinh_el.h"
#include "ui/win32_system_dlls.h"

namespace ravelin {
namespace {

// SkinH_AttachRes(skin data, length, password, 0, 0, 0); the result is ignored.
using AttachResEntry = int(WINAPI*)(unsigned char* data, int length, const char* password, int, int,
                                    int);

constexpr wchar_t kTemporarySuffix[] = L".tmp";

// A rename that something holds up is tried again for about a second.
constexpr int kRenamePauses = 10;
constexpr DWORD kRenamePauseMs = 100;
// Renames that went through but whose file did not hold the image when
// checked (someone else kept writing the name): not tried forever.
constexpr int kRenames = 2;

// Opened for reading by anyone, and for writing, renaming or deleting by
// nobody, until it is closed.
HeldFile OpenHeld(const std::wstring& path) {
  return HeldFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Whether the file, read from its start, holds exactly bytes: the sizes
// first, so that a file of another size costs no read.
bool Holds(const HeldFile& file, std::span<const uint8_t> bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size) || static_cast<uint64_t>(size.QuadPart) != bytes.size()) {
    return false;
  }
  std::vector<uint8_t> buffer(std::min<size_t>(bytes.size(), 64 * 1024));
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - done, buffer.size()));
    DWORD read = 0;
    if (!ReadFile(file.Get(), buffer.data(), chunk, &read, nullptr) || read == 0) return false;
    if (!std::equal(buffer.begin(), buffer.begin() + read, bytes.begin() + done)) return false;
    done += read;
  }
  return true;
}

bool WriteWhole(const std::wstring& path, std::span<const uint8_t> bytes) {
  // Opened for exclusive use: nobody reads a half-written file.
  HeldFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return FlushFileBuffers(file.Get()) && file.Close();
}

}  // namespace

std::wstring ProgramDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

std::span<const uint8_t> EmbeddedSkinLibrary() {
  HRSRC resource = FindResourceW(nullptr, L"SKINH_EL", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!resource) return {};
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const uint8_t*>(bytes), SizeofResource(nullptr, resource)};
}

// What a start that was cut off in the middle of writing left behind. A file
// another start is writing right now is held open without delete sharing,
// so its delete fails and it stays.
void RemoveStrayTemporaries(const std::wstring& directory) {
  const std::wstring pattern =
      directory + L"\\" + std::wstring(kSkinLibraryFile) + L".*" + kTemporarySuffix;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    DeleteFileW((directory + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

HeldFile EnsureSkinLibraryFile(const std::wstring& directory, std::span<const uint8_t> image) {
  RemoveStrayTemporaries(directory);
  // A program built without the image must not leave an empty DLL, nor
  // vouch for whatever file is there.
  if (image.empty()) return {};
  const std::wstring path = directory + L"\\" + std::wstring(kSkinLibraryFile);
  // One name per process, so two starts at once never write the same file.
  const std::wstring temporary =
      path + L"." + std::to_wstring(GetCurrentProcessId()) + kTemporarySuffix;
  bool written = false;  // the temporary file holds the image
  int renames = 0;
  for (int pauses = 0;;) {
    // Checked on every turn: another start may have put its own file there
    // meanwhile, and only a file with the image's bytes is ever returned.
    if (HeldFile file = OpenHeld(path); file.Valid() && Holds(file, image)) {
      if (written) DeleteFileW(temporary.c_str());
      return file;
    }
    // A file of any other content is replaced, whoever put it there: a
    // stranger's DLL of this name, or the library of another version.
    if (renames == kRenames) break;
    if (!written && !(written = WriteWhole(temporary, image))) {
      DeleteFileW(temporary.c_str());
      break;
    }
    if (MoveFileExW(temporary.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      written = false;
      ++renames;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
      continue;
    }
    // A scanner, or another program, holding either file lets go soon;
    // anything else will not change by waiting.
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
    if (pauses++ == kRenamePauses) break;
    Sleep(kRenamePauseMs);
  }
  if (written) DeleteFileW(temporary.c_str());
  return {};
}

void Win32SkinLibrary::EnsureFile() {
  file_ = EnsureSkinLibraryFile(directory_, image_);
}

bool Win32SkinLibrary::Attach(int skinNumber) {
  if (!module_) {
    // Only the file EnsureFile found to hold our image, while nobody can have
    // changed it since; once loaded, the system keeps it from being changed.
    if (!file_.Valid()) return false;
    // By full path: only the file in the program directory is ever loaded,
    // and what it imports only from the system folder.
    const std::wstring path = directory_ + L"\\" + std::wstring(kSkinLibraryFile);
    module_ = LoadLibraryAt(path);
    file_.Close();
    if (!module_) return false;
  }
  const std::string entryName(kSkinEntryName);
  auto entry = reinterpret_cast<SkinHAttachResFn>(
      reinterpret_cast<void*>(GetProcAddress(module_, entryName.c_str())));
  if (!entry) return false;
  // The skin gets a buffer of its own; a number without a skin passes no
  // data. The result is ignored: a refused skin leaves the window unskinned.
  const std::span<const uint8_t> skin = skins_ ? skins_(skinNumber) : std::span<const uint8_t>();
  skinBuffer_.assign(skin.begin(), skin.end());
  entry(skinBuffer_.empty() ? nullptr : skinBuffer_.data(), static_cast<int>(skinBuffer_.size()),
        "", 0, 0, 0);
  return true;
}

}  // namespace ravelin
