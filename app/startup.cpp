#include "app/startup.h"

namespace ravelin {

StartupResult RunCreatedHandler(Form& form, SkinLibrary& skin,
                                const std::function<void()>& startGameLink) {
  skin.EnsureFile();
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

}  // namespace ravelin
