#include "app/startup.h"

namespace ravelin {

StartupResult RunCreatedHandler(Form& form, SkinLibrary& skin,
                                const std::function<void()>& startGameLink) {
  if (skin.EnsureFile() == SkinFile::kNotOurs) return StartupResult::kSkinLibraryNotOurs;
  if (!skin.Attach(kStartupSkin)) return StartupResult::kSkinLibraryMissing;
  form.SetTitle(kWindowTitle);
  form.SetEnabled(L"编辑框_关于本修改器", false);
  startGameLink();
  return StartupResult::kRunning;
}

std::wstring SkinLibraryMissingText() {
  std::wstring text = L"运行时出错!\r\n\r\n错误信息：";
  text += L"无法找到指定DLL库文件“";
  text += kSkinLibraryFile;
  text += L"”中的输出命令“";
  text += std::wstring(kSkinEntryName.begin(), kSkinEntryName.end());
  text += L"”\r\n";
  return text;
}

std::wstring SkinLibraryNotOursText() {
  return L"ravelin.exe 所在文件夹里的 SkinH_EL.dll 属于其他程序，Ravelin 不会使用或改动它。\r\n\r\n"
         L"请把解压出来的文件一起放进一个只属于 Ravelin 的文件夹，再运行。";
}

}  // namespace ravelin
