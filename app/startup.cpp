/*
 * Runs the main window's start-up steps, works out the program's folder and words the two skin
 * library errors. The steps stop at the first failure, so the game link starts only once the
 * library has been found.
 */
#include "app/startup.h"

namespace ravelin {

StartupResult RunCreatedHandler(Form& form, SkinLibrary& skin,
                                const std::function<void()>& startGameLink) {
  // kNotWritten is let through: Attach then decides whether the library can be found.
  if (skin.EnsureFile() == SkinFile::kNotOurs) return StartupResult::kSkinLibraryNotOurs;
  if (!skin.Attach(kStartupSkin)) return StartupResult::kSkinLibraryMissing;
  form.SetTitle(kWindowTitle);
  form.SetEnabled(L"编辑框_关于本修改器", false);
  startGameLink();
  return StartupResult::kRunning;
}

namespace {

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// "server\share" and nothing more.
bool IsServerAndShare(std::wstring_view rest) {
  // Needs exactly one separator with text on both sides: "server\share" passes, "server\" and
  // "server\share\dir" do not.
  const size_t slash = rest.find_first_of(L"\\/");
  return slash != rest.npos && slash > 0 && slash + 1 < rest.size() &&
         rest.find_first_of(L"\\/", slash + 1) == rest.npos;
}

// Whether folder (without a trailing backslash) is a root: a drive, a
// share, a volume.
bool IsRoot(std::wstring_view folder) {
  if (folder.size() == 2 && folder[1] == L':') return true;
  // The length check must come first, as the code below reads up to folder[3].
  if (folder.size() < 4 || !IsSeparator(folder[0]) || !IsSeparator(folder[1])) return false;
  // \\?\ and \\.\ paths: a drive, a volume, or UNC\server\share.
  if ((folder[2] == L'?' || folder[2] == L'.') && IsSeparator(folder[3])) {
    const std::wstring_view rest = folder.substr(4);
    if (rest.size() > 4 && (rest[0] == L'U' || rest[0] == L'u') &&
        (rest[1] == L'N' || rest[1] == L'n') && (rest[2] == L'C' || rest[2] == L'c') &&
        IsSeparator(rest[3])) {
      return IsServerAndShare(rest.substr(4));
    }
    // \\?\D: is a root, \\?\D:\dir is not.
    return !rest.empty() && rest.find_first_of(L"\\/") == rest.npos;
  }
  return IsServerAndShare(folder.substr(2));
}

}  // namespace

std::wstring ProgramDirectoryOf(std::wstring_view exePath) {
  const size_t slash = exePath.find_last_of(L"\\/");
  if (slash == exePath.npos) return L".";
  const std::wstring_view folder = exePath.substr(0, slash);
  return std::wstring(IsRoot(folder) ? exePath.substr(0, slash + 1) : folder);
}

std::wstring PathIn(std::wstring_view folder, std::wstring_view name) {
  std::wstring path(folder);
  if (path.empty() || !IsSeparator(path.back())) path += L'\\';
  path += name;
  return path;
}

std::wstring SkinLibraryMissingText() {
  std::wstring text = L"运行时出错!\r\n\r\n错误信息：";
  text += L"无法找到指定DLL库文件“";
  text += kSkinLibraryFile;
  text += L"”中的输出命令“";
  // The entry name is narrow text, widened character by character, which is right only while it
  // stays ASCII.
  text += std::wstring(kSkinEntryName.begin(), kSkinEntryName.end());
  text += L"”\r\n";
  return text;
}

std::wstring SkinLibraryNotOursText() {
  return L"ravelin.exe 所在文件夹里的 SkinH_EL.dll 属于其他程序，Ravelin 不会使用或改动它。\r\n\r\n"
         L"请把解压出来的文件一起放进一个只属于 Ravelin 的文件夹，再运行。";
}

}  // namespace ravelin
