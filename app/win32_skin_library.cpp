#include "app/win32_skin_library.h"

#include <algorithm>

#include "skin/skinh_el.h"
#include "ui/win32_system_dlls.h"

namespace ravelin {
namespace {

// SkinH_AttachRes(skin data, length, password, 0, 0, 0); the result is ignored.
using AttachResEntry = int(WINAPI*)(unsigned char* data, int length, const char* password, int, int,
                                    int);

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  bool Close() {
    const bool closed = Valid() && CloseHandle(handle_);
    handle_ = nullptr;
    return closed;
  }

 private:
  HANDLE handle_;
};

constexpr wchar_t kTemporarySuffix[] = L".tmp";

bool Exists(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool WriteWhole(const std::wstring& path, std::span<const uint8_t> bytes) {
  // Opened for exclusive use: nobody reads a half-written file.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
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

bool EnsureSkinLibraryFile(const std::wstring& directory, std::span<const uint8_t> image) {
  RemoveStrayTemporaries(directory);
  const std::wstring path = directory + L"\\" + std::wstring(kSkinLibraryFile);
  if (Exists(path)) return true;
  // A program built without the image must not leave an empty DLL that
  // every later start would trust.
  if (image.empty()) return false;
  // One name per process, so two starts at once never write the same file.
  const std::wstring temporary =
      path + L"." + std::to_wstring(GetCurrentProcessId()) + kTemporarySuffix;
  // Without MOVEFILE_REPLACE_EXISTING a file another start put there first wins.
  if (!WriteWhole(temporary, image) ||
      !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    return Exists(path);
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return true;
}

void Win32SkinLibrary::EnsureFile() {
  EnsureSkinLibraryFile(directory_, image_);
}

bool Win32SkinLibrary::Attach(int skinNumber) {
  if (!module_) {
    // By full path: only the file in the program directory is ever loaded,
    // and what it imports only from the system folder.
    const std::wstring path = directory_ + L"\\" + std::wstring(kSkinLibraryFile);
    module_ = LoadLibraryAt(path);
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
