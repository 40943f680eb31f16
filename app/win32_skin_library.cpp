#include "app/win32_skin_library.h"

#include <algorithm>

#include "app/skin_library_mark.h"
#include "skin/skinh_el.h"
#include "ui/win32_system_dlls.h"

namespace ravelin {
namespace {

// SkinH_AttachRes(skin data, length, password, 0, 0, 0); the result is ignored.
using AttachResEntry = int(WINAPI*)(unsigned char* data, int length, const char* password, int, int,
                                    int);

constexpr wchar_t kTemporarySuffix[] = L".tmp";
// Names a start tries for its temporary file before it gives up.
constexpr int kTemporaryNames = 8;

// Looks at the name: each is followed by at most one write, rename or pause.
constexpr int kLooks = 16;
// A file that something holds up is tried again for about a second.
constexpr int kPauses = 10;
constexpr DWORD kPauseMs = 100;
// Renames that went through but whose file did not hold the image when
// checked (someone else kept writing the name): not tried forever.
constexpr int kRenames = 2;

// Opened for reading by anyone, and for writing, renaming or deleting by
// nobody, until it is closed. A link or a junction is opened itself, not
// followed, and a folder opens too, so that both are seen and refused.
HeldFile OpenHeld(const std::wstring& path) {
  return HeldFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The path the system resolved for an open file or folder, every link and
// junction on the way followed ("\\?\C:\..."); empty when it cannot tell.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

// A final path in the form every LoadLibrary takes: "\\?\C:\x" as "C:\x",
// "\\?\UNC\server\x" as "\\server\x", while it fits in MAX_PATH.
std::wstring PlainPath(const std::wstring& final) {
  constexpr std::wstring_view kLong = L"\\\\?\\";
  constexpr std::wstring_view kLongUnc = L"\\\\?\\UNC\\";
  std::wstring plain = final;
  if (final.starts_with(kLongUnc)) {
    plain = L"\\\\" + final.substr(kLongUnc.size());
  } else if (final.starts_with(kLong) && final.size() > kLong.size() + 1 &&
             final[kLong.size() + 1] == L':') {
    plain = final.substr(kLong.size());
  }
  return plain.size() < MAX_PATH ? plain : final;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Reads size bytes from the file's start; false when it cannot.
bool ReadFromStart(HANDLE file, uint64_t size, std::vector<uint8_t>& bytes) {
  if (!SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return false;
  bytes.resize(size);
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data() + done, chunk, &read, nullptr) || read == 0) return false;
    done += read;
  }
  return true;
}

// What is under the library's name, and, while it may be used or replaced,
// held.
struct Look {
  enum Kind { kMissing, kImage, kOlderOwn, kNotOurs, kUnreadable } kind = kUnreadable;
  HeldFile file;
  DWORD attributes = 0;
  std::wstring finalPath;
  DWORD error = 0;  // why it is unreadable
};

// expected: where the file must resolve to, the folder's own final path
// with the library's name; empty where the system cannot tell (the file is
// then loaded by its name, which the held handle keeps from being renamed
// or deleted).
Look LookAt(const std::wstring& path, const std::wstring& expected,
            std::span<const uint8_t> image) {
  Look look;
  look.file = OpenHeld(path);
  if (!look.file.Valid()) {
    look.error = GetLastError();
    look.kind = look.error == ERROR_FILE_NOT_FOUND ? Look::kMissing : Look::kUnreadable;
    return look;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(look.file.Get(), &info)) {
    look.error = GetLastError();
    return look;
  }
  look.attributes = info.dwFileAttributes;
  look.kind = Look::kNotOurs;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
    return look;
  }
  // Wine shows a link as the file it leads to; that file's path gives it away.
  look.finalPath = expected.empty() ? path : FinalPath(look.file.Get());
  if (look.finalPath.empty()) {
    look.error = GetLastError();
    look.kind = Look::kUnreadable;
    return look;
  }
  if (!expected.empty() && !SamePath(look.finalPath, expected)) return look;
  const uint64_t size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  if (size > kLargestMarkedLibrary) return look;
  std::vector<uint8_t> bytes;
  if (!ReadFromStart(look.file.Get(), size, bytes)) {
    look.error = GetLastError();
    look.kind = Look::kUnreadable;
    return look;
  }
  if (std::equal(bytes.begin(), bytes.end(), image.begin(), image.end())) {
    look.kind = Look::kImage;
  } else if (CarriesSkinLibraryMark(bytes)) {
    look.kind = Look::kOlderOwn;
  }
  return look;
}

// The image in a new file of its own, held with no sharing from its creation
// to its rename, so that no other start's clean-up can delete it; deleted
// through its handle when it is not renamed.
class Temporary {
 public:
  // library: the library's path; the file is named library.<number>.tmp.
  explicit Temporary(std::wstring library) : library_(std::move(library)) {}
  ~Temporary() { Discard(); }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  bool Written() const { return file_.Valid(); }

  bool Write(std::span<const uint8_t> bytes) {
    // The process id makes the name its own; a file that has it already is
    // not one this start wrote, so it is left as it is and the next number
    // is tried.
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    for (int n = 0; n < kTemporaryNames && !file_.Valid(); ++n) {
      const std::wstring path =
          library_ + L"." + id + (n ? std::to_wstring(n) : L"") + kTemporarySuffix;
      file_ = HeldFile(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_HIDDEN, nullptr));
      const DWORD error = file_.Valid() ? 0 : GetLastError();
      if (error != 0 && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
    }
    if (!file_.Valid()) return false;
    size_t done = 0;
    while (done < bytes.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
      DWORD written = 0;
      if (!WriteFile(file_.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) {
        Discard();
        return false;
      }
      done += written;
    }
    // Hidden and nothing else: the system added the archive bit.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_HIDDEN;
    if (!FlushFileBuffers(file_.Get()) ||
        !SetFileInformationByHandle(file_.Get(), FileBasicInfo, &basic, sizeof basic)) {
      Discard();
      return false;
    }
    return true;
  }

  // Renames it to target, over a file there only when replace says so.
  // False with the error in GetLastError.
  bool RenameTo(const std::wstring& target, bool replace) {
    const size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(target.begin(), target.end(), rename->FileName);
    if (!SetFileInformationByHandle(file_.Get(), FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size()))) {
      return false;
    }
    file_.Close();  // it is the library now
    return true;
  }

  void Discard() {
    if (!file_.Valid()) return;
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(file_.Get(), FileDispositionInfo, &dispose, sizeof dispose);
    file_.Close();
  }

 private:
  std::wstring library_;
  HeldFile file_;
};

// The folder's own path, links and junctions followed; empty when unknown.
std::wstring FinalFolderPath(const std::wstring& directory) {
  HeldFile folder(CreateFileW(directory.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.Valid()) return {};
  std::wstring path = FinalPath(folder.Get());
  if (!path.empty() && path.back() == L'\\') path.pop_back();  // a drive's root
  return path;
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

namespace {

// Whether name is one a start gives its temporary file: the library's name,
// a process id, the suffix.
bool IsTemporaryName(std::wstring_view name) {
  const std::wstring prefix = std::wstring(kSkinLibraryFile) + L".";
  const std::wstring_view suffix = kTemporarySuffix;
  if (name.size() <= prefix.size() + suffix.size() ||
      CompareStringOrdinal(name.data(), static_cast<int>(prefix.size()), prefix.c_str(),
                           static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL ||
      CompareStringOrdinal(name.data() + name.size() - suffix.size(),
                           static_cast<int>(suffix.size()), suffix.data(),
                           static_cast<int>(suffix.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  const std::wstring_view id =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return std::all_of(id.begin(), id.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Whether a file with these attributes may be a start's temporary: a plain
// file, created hidden.
bool MayBeTemporary(DWORD attributes) {
  return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
         (attributes & FILE_ATTRIBUTE_HIDDEN);
}

// What a start that was cut off in the middle of writing left behind: a
// hidden file (a start creates its temporary hidden) of a temporary's name
// that holds the start of the image, or all of it. Anything else of such a
// name may be somebody else's and stays. A file another start is writing
// right now is held without sharing, so it is not even opened.
void RemoveStrayTemporaries(const std::wstring& directory, std::span<const uint8_t> image) {
  const std::wstring pattern =
      directory + L"\\" + std::wstring(kSkinLibraryFile) + L".*" + kTemporarySuffix;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!MayBeTemporary(found.dwFileAttributes) || !IsTemporaryName(found.cFileName)) continue;
    HeldFile file(CreateFileW((directory + L"\\" + found.cFileName).c_str(), GENERIC_READ | DELETE,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    // Looked at again through the handle: the name may have changed hands.
    if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info) ||
        !MayBeTemporary(info.dwFileAttributes)) {
      continue;
    }
    const uint64_t size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    std::vector<uint8_t> bytes;
    if (size > image.size() || !ReadFromStart(file.Get(), size, bytes) ||
        !std::equal(bytes.begin(), bytes.end(), image.begin())) {
      continue;
    }
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose, sizeof dispose);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

SkinLibraryFile EnsureSkinLibraryFile(const std::wstring& directory,
                                      std::span<const uint8_t> image) {
  // A program built without the image must not leave an empty DLL, nor
  // vouch for whatever file is there.
  if (image.empty()) return {};
  RemoveStrayTemporaries(directory, image);
  const std::wstring name(kSkinLibraryFile);
  const std::wstring path = directory + L"\\" + name;
  const std::wstring folder = FinalFolderPath(directory);
  const std::wstring expected = folder.empty() ? L"" : folder + L"\\" + name;
  Temporary temporary(path);
  int renames = 0;
  int pauses = 0;
  for (int looks = 0; looks < kLooks; ++looks) {
    // Looked at on every turn: another start may have put its own file
    // there meanwhile, and only a file with the image's bytes is returned.
    Look look = LookAt(path, expected, image);
    if (look.kind == Look::kImage) {
      return {SkinFile::kReady, std::move(look.file), PlainPath(look.finalPath)};
    }
    if (look.kind == Look::kNotOurs) return {SkinFile::kNotOurs, {}, {}};
    DWORD error = look.error;
    if (look.kind != Look::kUnreadable) {
      if (renames == kRenames) break;
      // Ravelin's own library copied from a disc, or by an unzip tool, may
      // be read-only, and a read-only file is not renamed over.
      if (look.kind == Look::kOlderOwn && (look.attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(path.c_str(), look.attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
      }
      look.file.Close();
      if (!temporary.Written() && !temporary.Write(image)) break;
      // Only a library of our own is replaced; where the name was free, a
      // file that appeared since stays and is looked at again.
      if (temporary.RenameTo(path, look.kind == Look::kOlderOwn)) {
        ++renames;
        continue;
      }
      error = GetLastError();
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;
    }
    // A scanner, or another start, holding the file lets go soon; anything
    // else will not change by waiting.
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
    if (pauses++ == kPauses) break;
    Sleep(kPauseMs);
  }
  return {};
}

SkinFile Win32SkinLibrary::EnsureFile() {
  file_ = EnsureSkinLibraryFile(directory_, image_);
  return file_.state;
}

bool Win32SkinLibrary::Attach(int skinNumber) {
  if (!module_) {
    // Only the file EnsureFile found to hold our image, while nobody can have
    // changed it since; once loaded, the system keeps it from being changed.
    if (!file_.file.Valid()) return false;
    // By the held file's own path, which no link or junction can point
    // elsewhere while it is held; what it imports only from the system
    // folder.
    module_ = LoadLibraryAt(file_.loadPath);
    file_.file.Close();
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
