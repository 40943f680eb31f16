#include "app/win32_skin_library.h"

#include <algorithm>
#include <optional>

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
// nobody, until it is closed. A reparse point is opened itself, not
// followed, and a folder opens too, so that both are seen.
HeldFile OpenHeld(const std::wstring& path) {
  return HeldFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A file's volume and index: the same pair is the same file.
struct FileIdentity {
  DWORD volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

// The identity of what handle has open; nothing when it cannot tell.
std::optional<FileIdentity> IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return IdentityOf(info);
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
  FileIdentity identity;
  std::wstring finalPath;
  DWORD error = 0;  // why it is unreadable
};

// A reparse point that is not a link (a cloud file, a compressed or
// deduplicated one) is opened again, this time through the system's filter
// so that its data can be read (a cloud file is fetched), while the first
// handle still holds the name. Empty, with the error in GetLastError, when
// it cannot be; or when the name no longer leads to the same file.
HeldFile OpenData(const std::wstring& path, const FileIdentity& identity) {
  HeldFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return {};
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const std::optional<FileIdentity> opened = IdentityOf(file.Get());
  if (!opened || *opened != identity ||
      !GetFileInformationByHandleEx(file.Get(), FileAttributeTagInfo, &tag, sizeof tag) ||
      ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkReparseTag(tag.ReparseTag))) {
    SetLastError(ERROR_FILE_INVALID);
    return {};
  }
  return file;
}

// expected: where the file must resolve to, the folder's own final path
// with the library's name; empty where the system cannot tell (the file is
// then loaded by its name, and only when that name still leads to the file
// held).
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
  look.identity = IdentityOf(info);
  look.kind = Look::kNotOurs;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return look;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // Only a link leads elsewhere; OneDrive turns every file of a synced
    // folder into a reparse point, and compact /exe and deduplication do too.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(look.file.Get(), FileAttributeTagInfo, &tag, sizeof tag)) {
      look.error = GetLastError();
      look.kind = Look::kUnreadable;
      return look;
    }
    if (IsLinkReparseTag(tag.ReparseTag)) return look;
    HeldFile data = OpenData(path, look.identity);
    if (!data.Valid()) {
      look.error = GetLastError();
      look.kind = Look::kUnreadable;
      return look;
    }
    look.file = std::move(data);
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
    // A cloud file that cannot be fetched ends here, as any unreadable file.
    look.error = GetLastError();
    look.kind = Look::kUnreadable;
    return look;
  }
  if (std::equal(bytes.begin(), bytes.end(), image.begin(), image.end())) {
    look.kind = Look::kImage;
  } else if (CarriesSkinLibraryMark(bytes) || IsCutShortImage(bytes, image)) {
    // An older or damaged library of ours, or a copy of it cut short.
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

  // Renames it to target, never over a file there. False with the error in
  // GetLastError.
  bool RenameTo(const std::wstring& target) {
    const size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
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

// The attributes a program may set on a file.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Gives the file at path its attributes back after a replace that failed,
// only when it is still the file that had them.
void RestoreAttributes(const std::wstring& path, const FileIdentity& identity, DWORD attributes) {
  HeldFile file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid() || IdentityOf(file.Get()) != identity) return;
  FILE_BASIC_INFO basic{};  // times left as they are
  basic.FileAttributes = attributes & kSettableAttributes;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(file.Get(), FileBasicInfo, &basic, sizeof basic);
}

// Deletes the older library of ours that look holds at path, so that the
// name is free for the new one's rename, which never replaces: a file that
// another program puts under the name in between stays. The held file is let
// go, opened again for deleting, and deleted only when that is the same
// file. A read-only library (copied from a disc, or by an unzip tool) has
// the attribute cleared first, and back when it cannot be deleted. False,
// with the error in GetLastError (ERROR_ALREADY_EXISTS when the name no
// longer leads to that file), when it is not deleted.
bool DeleteOldOwn(const std::wstring& path, Look& look) {
  const bool readOnly = look.attributes & FILE_ATTRIBUTE_READONLY;
  if (readOnly) {
    const DWORD cleared = look.attributes & kSettableAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    SetFileAttributesW(path.c_str(), cleared ? cleared : FILE_ATTRIBUTE_NORMAL);
  }
  look.file.Close();
  HeldFile old(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr));
  DWORD error = 0;
  FILE_DISPOSITION_INFO dispose{TRUE};
  if (!old.Valid()) {
    error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) error = ERROR_ALREADY_EXISTS;  // gone: look again
  } else if (IdentityOf(old.Get()) != look.identity) {
    error = ERROR_ALREADY_EXISTS;
  } else if (!SetFileInformationByHandle(old.Get(), FileDispositionInfo, &dispose,
                                         sizeof dispose)) {
    error = GetLastError();
  } else {
    return old.Close();  // deleted as it closes
  }
  old.Close();
  if (readOnly) RestoreAttributes(path, look.identity, look.attributes);
  SetLastError(error);
  return false;
}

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
  return ProgramDirectoryOf(path);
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
      PathIn(directory, std::wstring(kSkinLibraryFile) + L".*" + kTemporarySuffix);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!MayBeTemporary(found.dwFileAttributes) || !IsTemporaryName(found.cFileName)) continue;
    HeldFile file(CreateFileW(PathIn(directory, found.cFileName).c_str(), GENERIC_READ | DELETE,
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
  const std::wstring path = PathIn(directory, name);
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
      // Written while the old file is still held: the old file is let go
      // only once the new one is ready to take its name.
      if (!temporary.Written() && !temporary.Write(image)) break;
      if (look.kind == Look::kOlderOwn && !DeleteOldOwn(path, look)) {
        error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS) continue;  // the name changed hands
      } else {
        look.file.Close();
        // Into a free name only: a file that another program put there
        // since stays and is looked at again.
        if (temporary.RenameTo(path)) {
          ++renames;
          continue;
        }
        error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;
      }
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
    // elsewhere while it is held; and only while that path still leads to
    // the held file, which it must where the system gave no final path and
    // the file is loaded by its name. What it imports only from the system
    // folder.
    const std::optional<FileIdentity> held = IdentityOf(file_.file.Get());
    HeldFile named(CreateFileW(file_.loadPath.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    if (!held || !named.Valid() || IdentityOf(named.Get()) != held) {
      file_.file.Close();
      return false;
    }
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
